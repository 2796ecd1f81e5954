#pragma once

// The reputation scale's rules: scores run from 0 to 200 with 100 as the neutral middle. The colours and the
// verbal grade by score, the gauge's angles, the chart's bar geometry and month labels, and the day-by-day
// running score that the own reputation page builds from its events.

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

namespace moxil {

class AppLocalizations;

struct ReputationDataPoint {
    QDateTime date;
    int score = 100;
};

int clampScore(int score); // to 0..200

QColor reputationArcColor(int score);
QColor reputationNumberColor(int score);
QColor reputationBarColor(int score);
// The grade under the gauge, by the score itself (not limited).
QString reputationGrade(int score, const AppLocalizations &texts);

// The gauge's sweep: from 210 degrees clockwise over 240 degrees (angles clockwise from three o'clock).
inline constexpr double kGaugeStartDegrees = 210.0;
inline constexpr double kGaugeSweepDegrees = 240.0;
double gaugeAngleDegrees(double fraction);

struct BarGeometry {
    double width = 0; // 1..6
    double gap = 0; // 0..2
};
BarGeometry barGeometry(double areaWidth, int count);
// The bar of point `index` with score `score` in an area of `w` by `h` holding `count` points. While the
// points fit one a pixel, bars start at the left edge and keep their width; with more points than pixels
// they share the one-pixel columns of the whole width, so the latest points stay in view.
QRectF barRect(int index, int score, double w, double h, int count);

struct ChartBar {
    QRectF rect;
    QColor color;
};
// What the bar area draws, left to right: one bar a point, or with more points than pixels one column a
// pixel holding the union of its points' bars (the highest above the neutral line, the lowest below it), so
// a paint costs the width, not the length of the history.
QList<ChartBar> chartBars(const QList<ReputationDataPoint> &points, double w, double h);

// The short month names in order of first appearance of each year and month.
QStringList monthLabels(const QList<ReputationDataPoint> &points, const AppLocalizations &texts);

// The chart points of a list of reputation events ("points", "created_at"): sums per day (the first ten
// characters of "created_at", as written), days in ascending order, a running score from 100 limited to
// 0..200 day by day. Events without a readable date are left out.
QList<ReputationDataPoint> dailyReputation(const nlohmann::json &events);

} // namespace moxil
