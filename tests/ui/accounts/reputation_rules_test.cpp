// The reputation scale's rules: grade and colour boundaries, bar geometry, month labels and the running score.

#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/reputation/reputation_chart.h"
#include "presentation/widgets/reputation/reputation_meter.h"
#include "presentation/widgets/reputation/reputation_rules.h"

#include <QLabel>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace moxil {
namespace {

// The same red and green serve both the number colour and the bar colour. Only the grey grades use
// two different greys.
const QColor kRed(0xE5, 0x39, 0x35);
const QColor kGreen(0x43, 0xA0, 0x47);

// The grades are: critical up to 39 and bad 40–59, both red; below normal 60–79, neutral 80–120
// and above normal 121–140, all grey; good 141–170 and excellent from 171, both green. Scores
// outside 0–200 such as -5 and 250 are still graded.
TEST(ReputationRulesTest, GradeAndColourBoundaries)
{
    AppLocalizations::load(QStringLiteral("en"));
    const AppLocalizations t = AppLocalizations::of();
    struct Case {
        int score;
        QString grade;
        QColor number;
        QColor bar;
    };
    const QColor numberGrey(0x61, 0x61, 0x61);
    const QColor barGrey(0xBD, 0xBD, 0xBD);
    const Case cases[] = {
        { -5, t.reputationCritical(), kRed, kRed },
        { 39, t.reputationCritical(), kRed, kRed },
        { 40, t.reputationBad(), kRed, kRed },
        { 59, t.reputationBad(), kRed, kRed },
        { 60, t.reputationBelowNormal(), numberGrey, barGrey },
        { 79, t.reputationBelowNormal(), numberGrey, barGrey },
        { 80, t.reputationNeutral(), numberGrey, barGrey },
        { 120, t.reputationNeutral(), numberGrey, barGrey },
        { 121, t.reputationAboveNormal(), numberGrey, barGrey },
        { 140, t.reputationAboveNormal(), numberGrey, barGrey },
        { 141, t.reputationGood(), kGreen, kGreen },
        { 170, t.reputationGood(), kGreen, kGreen },
        { 171, t.reputationExcellent(), kGreen, kGreen },
        { 250, t.reputationExcellent(), kGreen, kGreen },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.score);
        EXPECT_EQ(reputationGrade(c.score, t), c.grade);
        EXPECT_EQ(reputationNumberColor(c.score), c.number);
        EXPECT_EQ(reputationBarColor(c.score), c.bar);
    }
    // clampScore limits scores to the range 0 to 200.
    EXPECT_EQ(clampScore(250), 200);
    EXPECT_EQ(clampScore(-5), 0);
    // Between arguments 0 and 1, the gauge angle moves through 240 degrees, from 210 to 450.
    EXPECT_DOUBLE_EQ(gaugeAngleDegrees(0), 210.0);
    EXPECT_DOUBLE_EQ(gaugeAngleDegrees(1), 450.0);
    ReputationMeter meter(250, 160);
    // The meter grades the unclamped 250, which gives the same grade that clampScore's 200 would.
    EXPECT_EQ(meter.gradeText(), t.reputationExcellent()) << "the grade follows the score as received";
}

// With a height of 100, the neutral line lies at y 50 and each point is 0.5 px. For example, 150
// rises 25 px, giving top 25 and height 25. A bar is one slot (width/count) wide, capped at 6 px.
TEST(ReputationRulesTest, BarGeometry)
{
    struct Case {
        double w;
        int n;
        int index;
        int score;
        QRectF bar;
    };
    const Case cases[] = {
        { 300, 1, 0, 150, { 0, 25, 6, 25 } }, // one point: 6 wide at the left edge, rising from the middle
        { 300, 1, 0, 100, { 0, 50, 6, 1 } }, // neutral: one pixel under the line
        { 300, 1, 0, 200, { 0, 0, 6, 50 } }, // the top edge to the line
        { 300, 1, 0, 0, { 0, 50, 6, 50 } }, // the line to the bottom edge
        { 300, 1, 0, 260, { 0, 0, 6, 50 } }, // limited to 200
        { 100, 25, 3, 50, { 3 * 4, 50, 4, 25 } }, // 4 px slots: 4 wide, no gap
        { 300, 60, 2, 120, { 2 * 5, 40, 5, 10 } }, // 5 px slots: 5 wide, no gap
        { 300, 40, 1, 100, { 7.5, 50, 6, 1 } }, // 7.5 px slots: 6 wide and a gap of 1.5
        { 100, 400, 399, 100, { 99, 50, 1, 1 } }, // more points than pixels: shared 1 px columns up to the edge
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 points, #%2").arg(c.n).arg(c.index).toStdString());
        // The chart height is fixed at 100 for every case, so only the width, the count, the index
        // and the score vary.
        const QRectF bar = barRect(c.index, c.score, c.w, 100, c.n);
        EXPECT_DOUBLE_EQ(bar.left(), c.bar.left());
        EXPECT_DOUBLE_EQ(bar.top(), c.bar.top());
        EXPECT_DOUBLE_EQ(bar.width(), c.bar.width());
        EXPECT_DOUBLE_EQ(bar.height(), c.bar.height());
    }
}

TEST(ReputationRulesTest, MonthLabelsAndTheRunningScore)
{
    AppLocalizations::load(QStringLiteral("en"));
    const AppLocalizations t = AppLocalizations::of();
    const QList<ReputationDataPoint> points = {
        { QDateTime(QDate(2025, 1, 31), QTime(0, 0)), 100 },
        { QDateTime(QDate(2025, 2, 1), QTime(0, 0)), 100 },
        { QDateTime(QDate(2025, 2, 15), QTime(0, 0)), 100 },
        { QDateTime(QDate(2026, 1, 2), QTime(0, 0)), 100 },
    };
    // A label appears where the month changes, so the two February points share one label. January
    // appears again because of the new year.
    EXPECT_EQ(monthLabels(points, t), (QStringList { t.monthAbbJan(), t.monthAbbFeb(), t.monthAbbJan() }));

    // The events are out of date order. 1 March's -150 leaves the score at 0. 2 March's two events
    // net 3, and 5 March's 30 brings it to 33.
    const nlohmann::json events = {
        { { "points", 5 }, { "created_at", "2025-03-02T23:30:00Z" } },
        { { "points", -2.7 }, { "created_at", "2025-03-02T01:00:00Z" } },
        { { "points", -150 }, { "created_at", "2025-03-01T10:00:00Z" } },
        { { "points", 30 }, { "created_at", "2025-03-05T10:00:00Z" } },
        { { "points", 9 }, { "created_at", "soon" } }, // unreadable: left out
        { { "points", 9 } }, // no date: left out
    };
    const QList<ReputationDataPoint> days = dailyReputation(events);
    QList<int> scores;
    for (const ReputationDataPoint &p : days)
        scores << p.score;
    EXPECT_EQ(scores, (QList<int> { 0, 3, 33 })) << "the limit applies day by day";
    // The days come out sorted, so 1 March is first even though its event is listed third.
    EXPECT_EQ(days.constFirst().date.date(), QDate(2025, 3, 1));

    // An empty chart shows only the no-data label, sized to the chart's given height of 120.
    ReputationChart empty({}, 120);
    auto *noData = empty.findChild<QLabel *>(QStringLiteral("reputationChartNoData"));
    ASSERT_NE(noData, nullptr);
    EXPECT_EQ(noData->text(), t.noData());
    EXPECT_EQ(noData->height(), 120);
}

} // namespace
} // namespace moxil
