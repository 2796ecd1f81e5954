// The reputation gauge as it is painted: whichever way its needle points, at the sizes the pages use and on the
// background of either theme, the needle leaves the score and its grade readable: no pixel of the needle lies
// inside the box of the texts' ink.

#include "core/theme/app_theme.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/reputation/reputation_meter.h"
#include "presentation/widgets/reputation/reputation_rules.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace moxil {
namespace {

const QColor kNeedle(0x37, 0x47, 0x4F);
const QColor kGradeGrey(0x75, 0x75, 0x75);

// Within a few steps of `color` in every channel: the inside of a stroke, not its blended edge.
bool near(QRgb pixel, const QColor &color)
{
    constexpr int tolerance = 6;
    return std::abs(qRed(pixel) - color.red()) <= tolerance && std::abs(qGreen(pixel) - color.green()) <= tolerance
        && std::abs(qBlue(pixel) - color.blue()) <= tolerance;
}

TEST(ReputationMeterTest, TheNeedleKeepsClearOfTheScoreAndItsGrade)
{
    AppLocalizations::load(QStringLiteral("en"));
    for (const bool dark : { false, true }) {
        const QColor background = (dark ? AppTheme::dark() : AppTheme::light()).scaffoldBackground;
        for (const double size : { 160.0, 180.0 }) {
            for (int score = -5; score <= 250; score += 5) {
                SCOPED_TRACE(testing::Message() << (dark ? "dark " : "light ") << size << " px, score " << score);
                ReputationMeter meter(score, size);
                QImage image(meter.size(), QImage::Format_ARGB32);
                image.fill(background);
                meter.render(&image);

                // The texts are looked for inside the gauge's ring, where nothing else shares their colours.
                const QPointF centre(size / 2, size / 2);
                const double inner = 0.42 * size - 0.05 * size - 4;
                QRect texts;
                QList<QPoint> needle;
                for (int y = 0; y < image.height(); ++y) {
                    for (int x = 0; x < image.width(); ++x) {
                        const QRgb pixel = image.pixel(x, y);
                        const bool inside = std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()) <= inner;
                        if (inside && (near(pixel, reputationNumberColor(score)) || near(pixel, kGradeGrey)))
                            texts |= QRect(x, y, 1, 1);
                        else if (near(pixel, kNeedle))
                            needle.append(QPoint(x, y));
                    }
                }
                ASSERT_FALSE(texts.isEmpty()) << "no score drawn";
                EXPECT_FALSE(needle.isEmpty()) << "no needle drawn";
                int across = 0;
                for (const QPoint &point : needle)
                    across += texts.contains(point) ? 1 : 0;
                EXPECT_EQ(across, 0) << "needle pixels inside the texts' box " << texts.x() << "," << texts.y() << " "
                                     << texts.width() << "x" << texts.height();
            }
        }
    }
}

} // namespace
} // namespace moxil
