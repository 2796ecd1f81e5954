#include "presentation/widgets/reputation/reputation_rules.h"

#include "generated/l10n/app_localizations.h"

#include <QDate>
#include <QSet>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>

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
    return kGaugeStartDegrees + fraction * kGaugeSweepDegrees;
}

BarGeometry barGeometry(double areaWidth, int count)
{
    if (count <= 0)
        return {};
    const double slot = areaWidth / count;
    const double width = std::clamp(slot, 1.0, 6.0);
    return { width, std::clamp(slot - width, 0.0, 2.0) };
}

QRectF barRect(int index, int score, double w, double h, int count)
{
    const BarGeometry g = barGeometry(w, count);
    const double s = clampScore(score);
    const double y = (1.0 - s / 200.0) * h;
    const double middle = h / 2.0;
    const double top = std::min(middle, y);
    const double height = std::clamp(std::abs(y - middle), 1.0, std::max(1.0, h));
    return { index * (g.width + g.gap), top, g.width, height };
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
        if (!date.isValid())
            continue;
        const int key = date.year() * 100 + date.month();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        labels << (t.*names[date.month() - 1])();
    }
    return labels;
}

QList<ReputationDataPoint> dailyReputation(const nlohmann::json &events)
{
    std::map<QString, qint64> perDay; // ordered ascending as text
    if (!events.is_array())
        return {};
    for (const nlohmann::json &event : events) {
        if (!event.is_object())
            continue;
        const auto created = event.find("created_at");
        if (created == event.end() || !created->is_string())
            continue;
        const QString day = QString::fromStdString(created->get<std::string>()).left(10);
        // A date the client cannot read is left out of the chart.
        if (!QDate::fromString(day, Qt::ISODate).isValid())
            continue;
        qint64 points = 0;
        const auto value = event.find("points");
        if (value != event.end() && value->is_number())
            points = static_cast<qint64>(std::trunc(value->get<double>()));
        perDay[day] += points;
    }
    QList<ReputationDataPoint> result;
    qint64 running = 100;
    for (const auto &[day, sum] : perDay) {
        running = std::clamp<qint64>(running + sum, 0, 200);
        result.append({ QDateTime(QDate::fromString(day, Qt::ISODate), QTime(0, 0)), int(running) });
    }
    return result;
}

} // namespace moxil
