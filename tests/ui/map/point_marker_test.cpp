/*
 * Tests the pin and flag drawing helpers without a window. It checks the pin's size-derived
 * geometry, the colour text parser and its fallback, and pixels of a pin and a chat flag painted
 * into an image. It also checks the flag avatar's size and chatColorOr's fallback colour.
 */
#include "presentation/widgets/chat_flag_avatar.h"
#include "presentation/widgets/point_marker_widget.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace moxil {
namespace {

TEST(PointPinTest, GeometryFollowsTheSize)
{
    // From the numbers, the box is size wide and 1.4 times size high, the emoji font is 0.44 times
    // size, and its bottom inset is 0.35 times size; for 40 that gives 40 by 56, 17.6 and 14.
    struct Case {
        double size;
        QSizeF box;
        double font;
        double inset;
    };
    for (const Case &c : { Case { 40, { 40, 56 }, 17.6, 14 }, Case { 36, { 36, 50.4 }, 15.84, 12.6 },
             Case { 64, { 64, 89.6 }, 28.16, 22.4 } }) {
        SCOPED_TRACE(c.size);
        const PinMetrics metrics = pinMetrics(c.size);
        EXPECT_DOUBLE_EQ(metrics.box.width(), c.box.width());
        EXPECT_DOUBLE_EQ(metrics.box.height(), c.box.height());
        EXPECT_DOUBLE_EQ(metrics.emojiFontSize, c.font);
        EXPECT_DOUBLE_EQ(metrics.emojiBottomInset, c.inset);
    }
    // A widget made with size 40 takes the 40 by 56 box from these metrics.
    PointMarkerWidget widget(QStringLiteral("\u2615"), QStringLiteral("#00FF00"), 40);
    EXPECT_EQ(widget.size(), QSize(40, 56));
}

TEST(PointPinTest, ColourTable)
{
    struct Case {
        const char *text;
        QRgb argb;
    };
    // Six hex digits are accepted with zero, one or two leading '#'. Eight digits are read with
    // the alpha first, so "#804CAF50" has alpha 0x80. A three-digit short form, an empty text,
    // non-hex digits or five digits all give the same fallback colour.
    const Case cases[] = {
        { "#4CAF50", 0xFF4CAF50 },
        { "4CAF50", 0xFF4CAF50 },
        { "##4CAF50", 0xFF4CAF50 },
        { "#804CAF50", 0x804CAF50 },
        { "804CAF50", 0x804CAF50 },
        { "#abc", 0xFFFF5722 },
        { "", 0xFFFF5722 },
        { "#GG0000", 0xFFFF5722 },
        { "#4CAF5", 0xFFFF5722 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(pinColor(QString::fromLatin1(c.text)).rgba(), c.argb);
    }
    // Alpha 0x80 is 128 of 255, about 0.502.
    EXPECT_NEAR(pinColor(QStringLiteral("#804CAF50")).alphaF(), 0.5, 0.01);
}

TEST(PointPinTest, PaintsHeadInTheColourAndTipAtTheBottomCentre)
{
    QImage image(40, 56, QImage::Format_ARGB32_Premultiplied);
    // Starting transparent means any pixel the pin does not touch has alpha 0, which the tail
    // check relies on.
    image.fill(Qt::transparent);
    {
        // The painter is scoped so it has finished with the image before pixels are read.
        QPainter painter(&image);
        paintPointPin(painter, QRectF(0, 0, 40, 56), QColor(0x4C, 0xAF, 0x50), QString());
    }
    // Inside the head, away from the ring: the pin's colour.
    EXPECT_EQ(QColor(image.pixel(20, 20)).rgb(), QColor(0x4C, 0xAF, 0x50).rgb());
    // The tail reaches down to the bottom centre and not to the bottom corners.
    EXPECT_GT(qAlpha(image.pixel(20, 53)), 0);
    // A pixel near the bottom-left corner stays empty, so the tail narrows to the centre.
    EXPECT_EQ(qAlpha(image.pixel(2, 54)), 0);
}

TEST(ChatFlagAvatarTest, BoxIsWiderThanHighAndColourFallsBack)
{
    for (double size : { 32.0, 36.0, 50.0 }) {
        // The last argument marks a direct chat, which here gets an emoji instead of a text label.
        // Both kinds take a box 1.28 times size wide and size high; for 50 that is 64 by 50.
        ChatFlagAvatar group(QStringLiteral("#FF0000"), QStringLiteral("chat"), size, false);
        ChatFlagAvatar direct(QStringLiteral("#FF0000"), QStringLiteral("\U0001F600"), size, true);
        EXPECT_EQ(group.sizeHint(), QSizeF(1.28 * size, size).toSize());
        EXPECT_EQ(direct.size(), QSizeF(1.28 * size, size).toSize());
    }
    EXPECT_EQ(chatColorOr(QStringLiteral("#123456"), Qt::black), QColor(0x12, 0x34, 0x56));
    // "blue" is not hex, so the given fallback is used even though Qt itself knows that colour
    // name.
    EXPECT_EQ(chatColorOr(QStringLiteral("blue"), QColor(0x00, 0x7A, 0xFF)), QColor(0x00, 0x7A, 0xFF));

    // The cloth is filled with the colour; the pole is darker.
    QImage image(64, 50, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        paintChatFlagAvatar(painter, QRectF(0, 0, 64, 50), QStringLiteral("#FF0000"), QStringLiteral("chat"), false);
    }
    // A pixel near the right edge at mid-height is on the cloth and exactly the given red.
    EXPECT_EQ(QColor(image.pixel(58, 25)).rgb(), QColor(Qt::red).rgb());
    // The pole at the left edge is darker, with red between 150 and 200.
    const QColor pole(image.pixel(2, 25));
    EXPECT_LT(pole.red(), 200);
    EXPECT_GT(pole.red(), 150);
}

} // namespace
} // namespace moxil
