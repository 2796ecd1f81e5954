// The interface font stays the interface font under a right-to-left language: the theme names a real family
// even when the platform gives a generic alias, and Arabic or Hebrew letters fall back glyph by glyph to the
// family's own script companion while the Latin text around them keeps the interface font. Emoji fall back to
// the colour-emoji font, not to a text font that happens to carry monochrome emoji (DejaVu Sans).

#include "core/theme/app_theme.h"
#include "core/theme/emoji_font_loader.h"
#include "core/theme/interface_font.h"
#include "ui/support/saved_app_look.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QScopeGuard>
#include <QStyle>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace moxil {
namespace {

// The family of each glyph run when `text` is laid out in `font`, in visual order.
QStringList runFamilies(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun &run : layout.glyphRuns())
        families.append(run.rawFont().familyName());
    return families;
}

TEST(InterfaceFontTest, ScriptsFallBackPerGlyphToTheFamilysCompanions)
{
    const QStringList installed = QFontDatabase::families();
    for (const char *family : { "Noto Sans", "Noto Sans Arabic", "Noto Sans Hebrew" }) {
        if (!installed.contains(QLatin1String(family)))
            GTEST_SKIP() << family << " is not installed";
    }
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    const test::SavedAppLook savedLook; // other tests run with the platform's look

    // A generic alias from the platform resolves by the system language; the theme names a real family.
    QApplication::setFont(QFont(QStringLiteral("Sans Serif")));
    EXPECT_EQ(interfaceFontFamily(), QStringLiteral("Noto Sans"));
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    AppTheme::apply(*app, false);
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("Noto Sans"));
    const QStringList substitutes = QFont::substitutes(QStringLiteral("Noto Sans"));
    EXPECT_EQ(substitutes.value(0).compare(QLatin1String(EmojiFontLoader::familyName), Qt::CaseInsensitive), 0)
        << substitutes.join(u',').toStdString();
    EXPECT_TRUE(substitutes.contains(QStringLiteral("Noto Sans Arabic"), Qt::CaseInsensitive))
        << substitutes.join(u',').toStdString();

    // A size no other test uses, so no font engine cached before the substitution answers.
    QFont font = QApplication::font();
    font.setPixelSize(37);
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Noto Sans"));
    struct Case {
        QFontDatabase::WritingSystem system;
        const char *family;
    };
    for (const Case &c : { Case { QFontDatabase::Latin, "Noto Sans" },
             Case { QFontDatabase::Arabic, "Noto Sans Arabic" }, Case { QFontDatabase::Hebrew, "Noto Sans Hebrew" } })
        EXPECT_EQ(QRawFont::fromFont(font, c.system).familyName(), QLatin1String(c.family)) << c.system;

    // A mixed line: the Arabic word in the Arabic companion, the Latin name in the interface font.
    const QStringList families = runFamilies(QStringLiteral("مرحبا Moxil"), font);
    EXPECT_TRUE(families.contains(QStringLiteral("Noto Sans Arabic"))) << families.join(u',').toStdString();
    EXPECT_TRUE(families.contains(QStringLiteral("Noto Sans"))) << families.join(u',').toStdString();
    EXPECT_FALSE(families.contains(QStringLiteral("DejaVu Sans"))) << families.join(u',').toStdString();
}

// Pixels of a clearly coloured (not grey) shade in `text` drawn black on white in `font`.
int colouredPixels(const QString &text, const QFont &font)
{
    QImage image(160, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter, text);
    }
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::max({ c.red(), c.green(), c.blue() }) - std::min({ c.red(), c.green(), c.blue() }) > 40)
                ++coloured;
        }
    }
    return coloured;
}

TEST(InterfaceFontTest, EmojiFallBackToTheColourFont)
{
    const QStringList installed = QFontDatabase::families();
    for (const char *family : { "Noto Sans", "Noto Color Emoji" }) {
        if (!installed.contains(QLatin1String(family)))
            GTEST_SKIP() << family << " is not installed";
    }
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    const test::SavedAppLook savedLook;
    QApplication::setFont(QFont(QStringLiteral("Sans Serif")));
    AppTheme::apply(*app, false);

    // Sizes no other test uses: the fallback chain is built with the first engine of a size.
    struct Case {
        const char *text;
        int pixels;
    };
    // A smiley and a hot drink are in DejaVu Sans as well (monochrome); folded hands only in the emoji font.
    for (const Case &c : { Case { "\U0001F604", 39 }, Case { "\u2615", 41 }, Case { "\U0001F64F", 43 } }) {
        const QString emoji = QString::fromUtf8(c.text);
        SCOPED_TRACE(emoji.toStdString());
        QFont font = QApplication::font();
        font.setPixelSize(c.pixels);
        const QStringList families = runFamilies(QStringLiteral("Hi ") + emoji, font);
        EXPECT_TRUE(families.contains(QLatin1String(EmojiFontLoader::familyName))) << families.join(u',').toStdString();
        EXPECT_FALSE(families.contains(QStringLiteral("DejaVu Sans"))) << families.join(u',').toStdString();
        EXPECT_GT(colouredPixels(emoji, font), 50) << "drawn in colour";
    }
    // The check itself tells colour from monochrome: the same character in a text font has no coloured pixel.
    if (installed.contains(QStringLiteral("DejaVu Sans"))) {
        QFont mono(QStringLiteral("DejaVu Sans"));
        mono.setPixelSize(45);
        mono.setStyleStrategy(QFont::NoFontMerging);
        EXPECT_EQ(colouredPixels(QString::fromUtf8("\U0001F604"), mono), 0);
    }
}

} // namespace
} // namespace moxil
