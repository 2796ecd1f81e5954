// The sign-in logo in a right-to-left language: the mark and the wordmark trade sides, each still drawn
// unmirrored.

#include "presentation/pages/auth/auth_form.h"

#include <QImage>

#include <gtest/gtest.h>

namespace moxil {
namespace {

// The columns where the mark's colour and the wordmark's colour are found.
struct Ink {
    int markFrom = 1 << 20, markTo = -1;
    int wordFrom = 1 << 20, wordTo = -1;
};

Ink inkOf(const QImage &image, const QColor &mark, const QColor &word)
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (pixel == mark.rgb()) {
                ink.markFrom = std::min(ink.markFrom, x);
                ink.markTo = std::max(ink.markTo, x);
            } else if (pixel == word.rgb()) {
                ink.wordFrom = std::min(ink.wordFrom, x);
                ink.wordTo = std::max(ink.wordTo, x);
            }
        }
    }
    return ink;
}

TEST(MoxilLogoTest, MarkAndWordmarkTradeSidesInRightToLeft)
{
    MoxilLogo logo;
    logo.resize(176, 56);
    const QColor mark = logo.showsDarkVariant() ? QColor(0x6D, 0x9B, 0xFF) : QColor(0x2F, 0x6F, 0xEB);
    const QColor word = logo.showsDarkVariant() ? QColor(0xF2, 0xF5, 0xFA) : QColor(0x17, 0x20, 0x2E);

    const Ink ltr = inkOf(logo.grab().toImage(), mark, word);
    logo.setLayoutDirection(Qt::RightToLeft);
    const Ink rtl = inkOf(logo.grab().toImage(), mark, word);
    for (const Ink *ink : { &ltr, &rtl }) {
        ASSERT_GE(ink->markTo, 0);
        ASSERT_GE(ink->wordTo, 0);
    }
    EXPECT_LT(ltr.markTo, ltr.wordFrom);
    EXPECT_LT(rtl.wordTo, rtl.markFrom);
    // A mirror image of the arrangement: the mark as far from the right edge as it was from the left, the
    // word as wide as before and the gap between them kept.
    EXPECT_NEAR(175 - rtl.markTo, ltr.markFrom, 2);
    EXPECT_NEAR(rtl.wordTo - rtl.wordFrom, ltr.wordTo - ltr.wordFrom, 2);
    EXPECT_NEAR(rtl.markFrom - rtl.wordTo, ltr.wordFrom - ltr.markTo, 4);
}

} // namespace
} // namespace moxil
