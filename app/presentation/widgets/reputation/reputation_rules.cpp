/*
 * Holds the scale rules shared by the gauge and the chart: clamping to 0..200, the colour and
 * grade thresholds, the gauge angle, bar placement, month labels, and turning events into daily
 * scores. dailyReputation groups events by the text of their day and yields points in ascending
 * order. chartBars turns such points into rectangles, one per point while they fit one per pixel
 * and merged per pixel column otherwise. barRect and chartBars share sharesColumns, columnOf and
 * barAt, so a point's horizontal position agrees between them.
 */
#include "presentation/widgets/reputation/reputation_rules.h"

#include "generated/l10n/app_localizations.h"

#include <QDate>
#include <QSet>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <string_view>

namespace moxil {

namespace {
const QColor kRed(0xE5, 0x39, 0x35);
const QColor kGreen(0x43, 0xA0, 0x47);
} // namespace

int clampScore(int score)
{
    return std::clamp(score, 0, 200);
}

QColor reputationArcColor(int score)
{
    // Below 60 is red and above 140 is green; 60 to 140 inclusive gets the grey each of these
    // three functions picks for its own role.
    return score < 60 ? kRed : score > 140 ? kGreen : QColor(0x9E, 0x9E, 0x9E);
}

QColor reputationNumberColor(int score)
{
    return score < 60 ? kRed : score > 140 ? kGreen : QColor(0x61, 0x61, 0x61);
}

QColor reputationBarColor(int score)
{
    return score < 60 ? kRed : score > 140 ? kGreen : QColor(0xBD, 0xBD, 0xBD);
}

QString reputationGrade(int score, const AppLocalizations &t)
{
    // Below 40 is critical, 40–59 bad, 60–79 below normal, 80–120 neutral, 121–140 above normal,
    // 141–170 good, and anything higher excellent. An unclamped 250 or -5 still lands in excellent
    // or critical.
    if (score < 40)
        return t.reputationCritical();
    if (score < 60)
        return t.reputationBad();
    if (score < 80)
        return t.reputationBelowNormal();
    if (score <= 120)
        return t.reputationNeutral();
    if (score <= 140)
        return t.reputationAboveNormal();
    if (score <= 170)
        return t.reputationGood();
    return t.reputationExcellent();
}

double gaugeAngleDegrees(double fraction)
{
    // Fraction 0 gives 210, 0.5 gives 330 and 1 gives 450, which is 90 plus a full turn. Callers
    // pass the result to cos and sin, or negate it for Qt, so the extra turn makes no difference.
    return kGaugeStartDegrees + fraction * kGaugeSweepDegrees;
}

BarGeometry barGeometry(double areaWidth, int count)
{
    // No points gives zero width and zero gap.
    if (count <= 0)
        return {};
    const double slot = areaWidth / count;
    // Examples: 300 pixels for 100 points gives slot 3, width 3 and gap 0. 300 pixels for 30
    // points gives slot 10, width 6 and gap 2, so the bars stop short of the right edge.
    const double width = std::clamp(slot, 1.0, 6.0);
    return { width, std::clamp(slot - width, 0.0, 2.0) };
}

namespace {
// More points than whole pixels: they share one-pixel columns.
bool sharesColumns(double w, int count)
{
    // For a width of 300.7 there are 300 columns, so 301 points already share them.
    return count > std::max(1.0, std::floor(w));
}

int columnOf(int index, double w, int count)
{
    const qint64 columns = qint64(std::max(1.0, std::floor(w)));
    // Index times columns divided by count, in 64 bits so long histories do not overflow. With
    // 1000 points over 300 columns, index 0 goes to column 0 and index 999 to column 299.
    return int(qint64(index) * columns / count);
}

// A bar from the neutral line to the score's height, at least one pixel high.
QRectF barAt(double left, double width, int score, double h)
{
    const double s = clampScore(score);
    // Score 200 reaches y 0, score 0 reaches h, and 100 the middle. With h 80, score 150 gives y
    // 20, a bar from 20 down to the line at 40.
    const double y = (1.0 - s / 200.0) * h;
    const double middle = h / 2.0;
    const double top = std::min(middle, y);
    // A neutral score still draws a one-pixel bar from the middle downward.
    const double height = std::clamp(std::abs(y - middle), 1.0, std::max(1.0, h));
    return { left, top, width, height };
}
} // namespace

QRectF barRect(int index, int score, double w, double h, int count)
{
    const BarGeometry g = barGeometry(w, count);
    // Without sharing, the left edge is index times width plus gap; with sharing, it is the pixel
    // column itself.
    const double left = sharesColumns(w, count) ? columnOf(index, w, count) : index * (g.width + g.gap);
    return barAt(left, g.width, score, h);
}

QList<ChartBar> chartBars(const QList<ReputationDataPoint> &points, double w, double h)
{
    const int n = int(points.size());
    QList<ChartBar> bars;
    if (n == 0)
        return bars;
    if (!sharesColumns(w, n)) {
        bars.reserve(n);
        for (int i = 0; i < n; ++i) {
            const int score = clampScore(points.at(i).score);
            bars.append({ barRect(i, score, w, h, n), reputationBarColor(score) });
        }
        return bars;
    }
    bars.reserve(2 * int(std::floor(w)));
    // A column of -1 means nothing has been gathered yet, so the first flush does nothing.
    int column = -1;
    int highest = 0;
    int lowest = 0;
    // With scores 130 and 70 a column gets both bars; with only 120 it gets just the rising bar,
    // and with only 80 just the hanging one.
    const auto flush = [&] {
        if (column < 0)
            return;
        // A bar rising from the line contains every lower rising bar, a hanging one every shorter one.
        if (highest > 100)
            bars.append({ barAt(column, 1, highest, h), reputationBarColor(highest) });
        if (lowest <= 100)
            bars.append({ barAt(column, 1, lowest, h), reputationBarColor(lowest) });
    };
    for (int i = 0; i < n; ++i) {
        const int score = clampScore(points.at(i).score);
        const int at = columnOf(i, w, n);
        // columnOf never decreases as the index grows, so each column's points arrive together and
        // the column is flushed once.
        if (at != column) {
            flush();
            column = at;
            highest = lowest = score;
        } else {
            highest = std::max(highest, score);
            lowest = std::min(lowest, score);
        }
    }
    // The last column is flushed after the loop.
    flush();
    return bars;
}

QStringList monthLabels(const QList<ReputationDataPoint> &points, const AppLocalizations &t)
{
    using Text = QString (AppLocalizations::*)() const;
    static const Text names[12]
        = { &AppLocalizations::monthAbbJan, &AppLocalizations::monthAbbFeb, &AppLocalizations::monthAbbMar,
              &AppLocalizations::monthAbbApr, &AppLocalizations::monthAbbMay, &AppLocalizations::monthAbbJun,
              &AppLocalizations::monthAbbJul, &AppLocalizations::monthAbbAug, &AppLocalizations::monthAbbSep,
              &AppLocalizations::monthAbbOct, &AppLocalizations::monthAbbNov, &AppLocalizations::monthAbbDec };
    QStringList labels;
    QSet<int> seen;
    for (const ReputationDataPoint &p : points) {
        const QDate date = p.date.date();
        // A point with an invalid date gets no label.
        if (!date.isValid())
            continue;
        // Year Y and month M give the key Y*100+M. The same month in two years yields two labels,
        // while many days of one month yield one.
        const int key = date.year() * 100 + date.month();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        // For a valid date, month() is 1..12, which indexes the table from 0.
        labels << (t.*names[date.month() - 1])();
    }
    return labels;
}

namespace {
// "yyyy-MM-dd" with a real calendar day; anything else is no date.
QDate isoDay(std::string_view text)
{
    // Only exactly ten characters, with dashes at positions 4 and 7 and digits elsewhere, get past
    // these checks.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return {};
    int parts[3] = { 0, 0, 0 };
    const int starts[3] = { 0, 5, 8 };
    const int lengths[3] = { 4, 2, 2 };
    for (int p = 0; p < 3; ++p) {
        for (int k = 0; k < lengths[p]; ++k) {
            const char c = text[starts[p] + k];
            if (c < '0' || c > '9')
                return {};
            parts[p] = parts[p] * 10 + (c - '0');
        }
    }
    // QDate is invalid for impossible values such as month 13 or February 30, so such texts are
    // dropped.
    return QDate(parts[0], parts[1], parts[2]);
}
} // namespace

QList<ReputationDataPoint> dailyReputation(const nlohmann::json &events)
{
    struct Day {
        QDate date;
        qint64 sum = 0;
    };
    // Keyed by the date text, so the days come out ascending as text. A date in its first ten characters is
    // plain ASCII, so the first ten bytes are the same text.
    std::map<std::string, Day, std::less<>> perDay;
    // Anything other than an array gives no points.
    if (!events.is_array())
        return {};
    auto last = perDay.end(); // events of one day usually come together
    for (const nlohmann::json &event : events) {
        if (!event.is_object())
            continue;
        const auto created = event.find("created_at");
        if (created == event.end() || !created->is_string())
            continue;
        const std::string &text = created->get_ref<const std::string &>();
        // Taking the first ten characters of a shorter text yields the whole text, which isoDay
        // then rejects by its length.
        const std::string_view day = std::string_view(text).substr(0, 10);
        // The comparison and the find take the string_view directly, since the map's std::less<>
        // accepts it without building a string.
        if (last == perDay.end() || last->first != day) {
            last = perDay.find(day);
            if (last == perDay.end()) {
                // A date the client cannot read is left out of the chart.
                const QDate date = isoDay(day);
                if (!date.isValid())
                    continue;
                last = perDay.emplace(std::string(day), Day { date, 0 }).first;
            }
        }
        const auto value = event.find("points");
        // A missing or non-numeric "points" still creates the day, which then appears with an
        // unchanged score. Fractions are cut toward zero: 2.9 adds 2 and -2.9 adds -2.
        if (value != event.end() && value->is_number())
            last->second.sum += static_cast<qint64>(std::trunc(value->get<double>()));
    }
    QList<ReputationDataPoint> result;
    result.reserve(qsizetype(perDay.size()));
    qint64 running = 100;
    for (const auto &[text, day] : perDay) {
        // The clamp applies day by day, so a fall below 0 is not carried: from 100, days of -150
        // and then +50 give 0 and then 50.
        running = std::clamp<qint64>(running + day.sum, 0, 200);
        // Midnight in UTC: only the day is used, and no time zone has to be looked up for it.
        result.append({ QDateTime(day.date, QTime(0, 0), Qt::UTC), int(running) });
    }
    return result;
}

} // namespace moxil
