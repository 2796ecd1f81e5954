/*
 * Checks the colour helpers. The tests cover hex text to colour with its strict rejection rules,
 * colour back to six-digit upper-case hex, emoji detection on sample strings, the WCAG contrast
 * ratio against reference figures, and the black-or-white choice for readable text across a grid
 * of backgrounds. Failing parses are checked both ways: hexToColor throws FormatError, and
 * hexToColorOr returns the caller's fallback.
 */
#include "core/utils/color_utils.h"
#include "core/utils/errors.h"

#include <gtest/gtest.h>

namespace moxil {
namespace {

TEST(ColorUtilsTest, HexToColor)
{
    struct Case {
        const char *text;
        QRgb argb;
    };
    // The cases accept an optional '#' and either case of letters. Six digits give an opaque
    // colour. Eight digits put alpha first, as in 0x80FF0000.
    const Case cases[] = {
        { "#4ECDC4", 0xFF4ECDC4 },
        { "4ECDC4", 0xFF4ECDC4 },
        { "#ff6b6b", 0xFFFF6B6B },
        { "#80FF0000", 0x80FF0000 },
        { "00000000", 0x00000000 },
        { "#FFFFFF", 0xFFFFFFFF },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QColor color = hexToColor(QString::fromLatin1(c.text));
        EXPECT_EQ(color.rgba(), c.argb);
    }
    // Alpha 0x80 reads back as 128.
    EXPECT_EQ(hexToColor(QStringLiteral("#80FF0000")).alpha(), 128);
}

TEST(ColorUtilsTest, HexToColorRefusesWhatIsNotAColourText)
{
    // The rejected texts cover non-hex letters, the empty string, a lone '#', lengths of 3, 5, 7
    // and 9 digits, an embedded space, signs and colour names.
    for (const char *text : { "#GGGGGG", "GGGGGG", "", "#", "#FFF", "#12345", "#1234567", "#123456789", "#12 456",
             "-12345", "#+12345", "red" }) {
        SCOPED_TRACE(text);
        EXPECT_THROW(hexToColor(QString::fromLatin1(text)), FormatError);
        EXPECT_EQ(hexToColorOr(QString::fromLatin1(text), kDefaultPointColor), kDefaultPointColor);
    }
    EXPECT_EQ(hexToColorOr(QStringLiteral("#4ECDC4"), kDefaultChatColor).rgba(), 0xFF4ECDC4u);
}

TEST(ColorUtilsTest, ColorToHexWritesSixUpperCaseDigits)
{
    EXPECT_EQ(colorToHex(hexToColor(QStringLiteral("#ff6b6b"))), QStringLiteral("#FF6B6B"));
    // Alpha 0x40 is dropped and only the RGB digits remain.
    EXPECT_EQ(colorToHex(QColor::fromRgba(0x40010203)), QStringLiteral("#010203")) << "alpha is dropped";
    EXPECT_EQ(colorToHex(Qt::black), QStringLiteral("#000000"));
    for (const char *text : { "#4ECDC4", "#000000", "#FFFFFF", "#0A0B0C" })
        EXPECT_EQ(colorToHex(hexToColor(QString::fromLatin1(text))), QString::fromLatin1(text));
}

TEST(ColorUtilsTest, IsEmoji)
{
    struct Case {
        QString text;
        bool expected;
    };
    // In these cases, any text holding a character beyond ASCII counts, including Cyrillic and
    // accented Latin. Empty text and pure ASCII, even with DEL, do not.
    const Case cases[] = {
        { QString(), false },
        { QStringLiteral("hello"), false },
        { QStringLiteral("~!@ 127\x7f"), false },
        { QStringLiteral("🚀"), true },
        { QStringLiteral("привет"), true },
        { QStringLiteral("café"), true },
        { QStringLiteral("a👍"), true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(isEmoji(c.text), c.expected);
    }
}

TEST(ColorUtilsTest, ContrastRatioMatchesWcagReferenceValues)
{
    // Published WCAG figures: black on white is 21:1; grey #767676 is the darkest grey that reaches 4.5:1 on
    // white (4.54:1), #777777 just misses it (4.48:1).
    EXPECT_NEAR(contrastRatio(QColor(Qt::black), QColor(Qt::white)), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(QColor(Qt::white), QColor(Qt::black)), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(QColor(0x76, 0x76, 0x76), QColor(Qt::white)), 4.54, 0.01);
    EXPECT_NEAR(contrastRatio(QColor(0x77, 0x77, 0x77), QColor(Qt::white)), 4.48, 0.01);
    // Identical colours give the minimum ratio of 1.
    EXPECT_NEAR(contrastRatio(QColor(0x12, 0x34, 0x56), QColor(0x12, 0x34, 0x56)), 1.0, 1e-9);
}

TEST(ColorUtilsTest, ReadableTextReachesTheBestRatioOnEveryColour)
{
    // Over a grid of colours the chosen text is the better of black and white, and never below 4.5:1.
    for (int r = 0; r <= 255; r += 17) {
        for (int g = 0; g <= 255; g += 17) {
            for (int b = 0; b <= 255; b += 17) {
                const QColor background(r, g, b);
                const QColor text = readableTextOn(background);
                const QColor other = text == QColor(Qt::black) ? QColor(Qt::white) : QColor(Qt::black);
                // ASSERT stops at the first colour that is neither black nor white, since the
                // comparison with `other` assumes one of the two.
                ASSERT_TRUE(text == QColor(Qt::black) || text == QColor(Qt::white));
                EXPECT_GE(contrastRatio(background, text), contrastRatio(background, other)) << background.name().toStdString();
                EXPECT_GE(contrastRatio(background, text), 4.5) << background.name().toStdString();
            }
        }
    }
}

} // namespace
} // namespace moxil
