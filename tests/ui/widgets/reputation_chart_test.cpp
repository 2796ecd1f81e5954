// The reputation chart over long histories: bars that fit the width share one-pixel columns when there are more
// points than pixels (the latest days stay in view), month names thinned to what fits without widening the
// page, names and bars left to right in a right-to-left language too, and the day sums' date reading.

#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/reputation/reputation_chart.h"
#include "presentation/widgets/reputation/reputation_chart_bars.h"
#include "presentation/widgets/reputation/reputation_chart_labels.h"
#include "presentation/widgets/reputation/reputation_rules.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace moxil {
namespace {

// One point a day for `days` days from 2020-01-01, scores from `score(i)`.
template<typename Score> QList<ReputationDataPoint> daily(int days, Score score)
{
    // Each point starts at midnight UTC, so it falls on its calendar day whatever the machine's
    // time zone.
    QList<ReputationDataPoint> points;
    const QDate first(2020, 1, 1);
    for (int i = 0; i < days; ++i)
        points.append({ QDateTime(first.addDays(i), QTime(0, 0), Qt::UTC), score(i) });
    return points;
}

// A chart inside a column `width` wide, as the pages place it.
struct Placed {
    // The host owns the chart through Qt parenting, and the unique_ptr deletes the host, so each
    // Placed cleans up after itself.
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    ReputationChart *chart;

    // The direction is set on the host, and Qt passes it on to the chart and its children unless
    // they set their own.
    Placed(QList<ReputationDataPoint> points, int width, Qt::LayoutDirection direction = Qt::LeftToRight)
    {
        host->setLayoutDirection(direction);
        auto *column = new QVBoxLayout(host.get());
        column->setContentsMargins(0, 0, 0, 0);
        chart = new ReputationChart(std::move(points), 120, host.get());
        column->addWidget(chart);
        host->resize(width, 200);
        host->show();
        // Activating the layout now gives the chart the column's width before the test reads any
        // geometry.
        column->activate();
    }
    ReputationChartBars *bars() const
    {
        // Bars and labels are found by object name inside the chart.
        return chart->findChild<ReputationChartBars *>(QStringLiteral("reputationChartBars"));
    }
    ReputationChartLabels *labels() const
    {
        return chart->findChild<ReputationChartLabels *>(QStringLiteral("reputationChartLabels"));
    }
};

// Each case has more days than pixels: 1825 in 360, 7300 in 600, and 601 in 600.
TEST(ReputationChartTest, MorePointsThanPixelsShareColumnsAcrossTheWholeWidth)
{
    struct Case {
        const char *name;
        int days;
        int width;
    };
    const Case cases[] = {
        { "five years in 360 px", 5 * 365, 360 },
        { "twenty years in 600 px", 20 * 365, 600 },
        { "one more point than pixels", 601, 600 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The last day stands out: it must be drawn at the right edge.
        Placed placed(daily(c.days, [&](int i) { return i == c.days - 1 ? 200 : 110; }), c.width);
        ReputationChartBars *bars = placed.bars();
        ASSERT_NE(bars, nullptr);
        ASSERT_EQ(bars->width(), c.width);
        const QList<ChartBar> &drawn = bars->bars();
        ASSERT_FALSE(drawn.isEmpty());
        EXPECT_LE(drawn.size(), 2 * c.width) << "a paint costs the width, not the history";
        double right = 0;
        for (const ChartBar &bar : drawn) {
            EXPECT_GE(bar.rect.left(), 0);
            EXPECT_LE(bar.rect.right(), c.width);
            // Every bar is one pixel wide and stays between 0 and the width.
            EXPECT_DOUBLE_EQ(bar.rect.width(), 1);
            right = std::max(right, bar.rect.right());
        }
        EXPECT_DOUBLE_EQ(right, c.width) << "the bars reach the right edge";
        const ChartBar &last = drawn.constLast();
        // The last bar takes the final column, from width - 1 to width.
        EXPECT_DOUBLE_EQ(last.rect.left(), c.width - 1);
        EXPECT_DOUBLE_EQ(last.rect.top(), 0) << "the last day's 200 is in view";
        EXPECT_EQ(last.color, reputationBarColor(200));
    }
}

TEST(ReputationChartTest, AColumnDrawsTheHighestAndTheLowestOfItsPoints)
{
    // Four points in two pixels: the first column holds 150 and 40, the second 120 and 130.
    const QList<ReputationDataPoint> points = daily(4, [](int i) { return QList<int> { 150, 40, 120, 130 }.at(i); });
    // In these expected rects the line sits at y 50, and each point away from 100 is half a pixel:
    // 150 rises 25, 40 hangs 30, and 130 rises 15.
    const QList<ChartBar> bars = chartBars(points, 2, 100);
    ASSERT_EQ(bars.size(), 3);
    EXPECT_EQ(bars.at(0).rect, QRectF(0, 25, 1, 25)); // 150 rises from the line
    EXPECT_EQ(bars.at(0).color, reputationBarColor(150));
    EXPECT_EQ(bars.at(1).rect, QRectF(0, 50, 1, 30)); // 40 hangs below it
    EXPECT_EQ(bars.at(1).color, reputationBarColor(40));
    EXPECT_EQ(bars.at(2).rect, QRectF(1, 35, 1, 15)); // only the taller of two rising bars
    EXPECT_EQ(bars.at(2).color, reputationBarColor(130));

    // While the points fit, one bar a point as before.
    const QList<ChartBar> few = chartBars(points, 300, 100);
    ASSERT_EQ(few.size(), 4);
    // With 300 px for 4 points, chartBars and barRect give the same rect for each point.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(few.at(i).rect, barRect(i, points.at(i).score, 300, 100, 4));
}

TEST(ReputationChartTest, MonthNamesAreThinnedToTheWidthAndNeverWidenThePage)
{
    AppLocalizations::load(QStringLiteral("en"));
    struct Case {
        const char *name;
        int days;
        int width;
        bool all;
    };
    const Case cases[] = {
        { "a year in 600 px", 365, 600, true },
        { "twenty years in 600 px", 20 * 365, 600, false },
        { "twenty years in 360 px", 20 * 365, 360, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Placed placed(daily(c.days, [](int) { return 100; }), c.width);
        // The minimum width stays at 60 or less however many names there are, so the chart never
        // forces the page wider.
        EXPECT_LE(placed.chart->minimumSizeHint().width(), 60) << "the names never ask for more width";
        EXPECT_EQ(placed.chart->width(), c.width);
        ReputationChartLabels *labels = placed.labels();
        ASSERT_NE(labels, nullptr);
        const QStringList names = placed.chart->labels();
        const QList<PlacedLabel> shown = labels->placed();
        ASSERT_FALSE(shown.isEmpty());
        // Only the one-year case is expected to show every name; twenty years must drop some.
        EXPECT_EQ(shown.size() == names.size(), c.all);
        EXPECT_GE(shown.size(), 2);
        // The first month is always kept and starts at the left edge.
        EXPECT_EQ(shown.constFirst().text, names.constFirst());
        EXPECT_DOUBLE_EQ(shown.constFirst().rect.left(), 0);
        if (c.all) {
            EXPECT_DOUBLE_EQ(shown.constLast().rect.right(), c.width) << "the last at the right edge";
        }
        for (int i = 1; i < shown.size(); ++i)
            EXPECT_GT(shown.at(i).rect.left(), shown.at(i - 1).rect.right()) << "no names overlap";
        EXPECT_LE(shown.constLast().rect.right(), c.width);
    }
}

TEST(ReputationChartTest, TimeRunsLeftToRightInARightToLeftLanguage)
{
    struct Arabic {
        // The helper loads Arabic for this test and reloads English when it leaves scope, even
        // after a failed ASSERT returns early.
        Arabic() { AppLocalizations::load(QStringLiteral("ar")); }
        ~Arabic() { AppLocalizations::load(QStringLiteral("en")); }
    } arabic;
    Placed placed(daily(90, [](int) { return 100; }), 400, Qt::RightToLeft);
    ReputationChartLabels *labels = placed.labels();
    ASSERT_NE(labels, nullptr);
    // The host is right to left, yet the labels are expected to run left to right.
    EXPECT_EQ(labels->layoutDirection(), Qt::LeftToRight);
    const QList<PlacedLabel> shown = labels->placed();
    // Ninety days from 1 January span January, February and March, hence three names.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown.constFirst().text, AppLocalizations::of().monthAbbJan()) << "the oldest month at the left";
    EXPECT_DOUBLE_EQ(shown.constFirst().rect.left(), 0);
    EXPECT_DOUBLE_EQ(placed.bars()->bars().constFirst().rect.left(), 0) << "the oldest day at the left";
}

TEST(ReputationChartTest, DaysAreReadOnlyFromWellFormedDates)
{
    // Each day's expected score is 100 plus its points: -20 gives 80 on 15 January, and 5 + 7 + 1
    // gives 93 on 2 March.
    const nlohmann::json events = {
        { { "points", 5 }, { "created_at", "2025-03-02T10:00:00Z" } },
        { { "points", 7 }, { "created_at", "2025-03-02" } },
        { { "points", 50 }, { "created_at", "2025-02-30T10:00:00Z" } }, // no such day
        { { "points", 50 }, { "created_at", "2025-3-2T10:00:00Z" } },
        { { "points", 50 }, { "created_at", "2025-03" } },
        { { "points", 50 }, { "created_at", "+025-03-02" } },
        { { "points", 50 }, { "created_at", "2025-03-٠٢" } },
        { { "points", -20 }, { "created_at", "2025-01-15T23:59:59+03:00" } }, // the date as written
        { { "points", 1 }, { "created_at", "2025-03-02T11:00:00Z" } },
    };
    // The rejected dates are 30 February, an unpadded month, a missing day, a leading plus and
    // non-ASCII digits, and their 50s count nowhere.
    const QList<ReputationDataPoint> days = dailyReputation(events);
    ASSERT_EQ(days.size(), 2);
    // Days come out oldest first, even though January's event is listed after March's.
    EXPECT_EQ(days.at(0).date.date(), QDate(2025, 1, 15));
    // The +03:00 offset is not applied, so the event counts on the date as written, 15 January.
    EXPECT_EQ(days.at(0).score, 80);
    EXPECT_EQ(days.at(1).date.date(), QDate(2025, 3, 2));
    EXPECT_EQ(days.at(1).score, 93) << "events of one day add up wherever they stand in the list";
}

} // namespace
} // namespace moxil
