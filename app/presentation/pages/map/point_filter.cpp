/*
 * Filters points by a free-text query, checking the first #-word against tags and the other words
 * against names.
 */
#include "presentation/pages/map/point_filter.h"

#include <QRegularExpression>

namespace moxil {

QList<Point> _filterPoints(const QList<Point> &points, const QString &query)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        return points;

    static const QRegularExpression hashWord(QStringLiteral("#\\S+"));
    const QRegularExpressionMatch first = hashWord.match(trimmed);
    // E.g. "#Cafe bar" gives the tag "#cafe" and the words "bar". A point tagged "cafe" without
    // '#' does not contain "#cafe", so it is left out.
    const QString tag = first.hasMatch() ? first.captured(0).toLower() : QString();
    QString words = trimmed;
    words.remove(hashWord);
    words = words.trimmed().toLower();

    QList<Point> shown;
    for (const Point &point : points) {
        bool tagMatches = tag.isEmpty();
        for (qsizetype i = 0; !tagMatches && i < point.tags.size(); ++i)
            tagMatches = point.tags.at(i).toLower().contains(tag);
        if (!tagMatches)
            continue;
        if (!words.isEmpty() && !point.name.toLower().contains(words))
            continue;
        shown.append(point);
    }
    return shown;
}

} // namespace moxil
