#include "core/theme/material_icons.h"

#include <QFontDatabase>
#include <QImage>

#include <gtest/gtest.h>

namespace moxil {
namespace {

// The share of pixels painted in `color` (any alpha).
int pixelsOf(const QPixmap &pixmap, QRgb color)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128 && (image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF);
    return count;
}

TEST(MaterialIconsTest, DrawsLigaturesFromTheIconFont)
{
    const QPixmap add = materialPixmap(QStringLiteral("add"), Qt::red, 24);
    EXPECT_EQ(add.size(), QSize(24, 24));
    EXPECT_TRUE(QFontDatabase::hasFamily(QStringLiteral("Material Icons")));
    const int addPixels = pixelsOf(add, qRgb(255, 0, 0));
    EXPECT_GT(addPixels, 10);

    // A different glyph, not the letters of its name: "person" and "map" differ from each other.
    const QImage person = materialPixmap(QStringLiteral("person"), Qt::red, 24).toImage();
    const QImage map = materialPixmap(QStringLiteral("map"), Qt::red, 24).toImage();
    EXPECT_NE(person, map);

    // An unknown name draws nothing rather than its letters.
    EXPECT_EQ(pixelsOf(materialPixmap(QStringLiteral("no_such_icon_name"), Qt::red, 24), qRgb(255, 0, 0)), 0);
}

TEST(MaterialIconsTest, IconsScaleWithTheDevicePixelRatio)
{
    const QPixmap hi = materialPixmap(QStringLiteral("chat_bubble"), Qt::blue, 24, 2.0);
    EXPECT_EQ(hi.size(), QSize(48, 48));
    EXPECT_EQ(hi.devicePixelRatio(), 2.0);

    const QIcon icon = materialIcon(QStringLiteral("notifications"), Qt::blue, 32);
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes().value(0), QSize(32, 32));
    const QPixmap drawn = icon.pixmap(QSize(32, 32));
    EXPECT_GT(pixelsOf(drawn, qRgb(0, 0, 255)), 10);
}

} // namespace
} // namespace moxil
