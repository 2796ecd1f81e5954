#pragma once

// The main map's search: a query of an optional "#tag" and free words narrows the points shown.

#include "domain/entities/point.h"

#include <QList>
#include <QString>

namespace moxil {

// The points the query keeps. The query is trimmed; empty keeps every point. Otherwise its first "#"-word
// (lower-cased, "#" included) must be contained in one of a point's tags, and the rest of the query with
// every "#"-word removed (trimmed, lower-cased) in its name. Later "#"-words are dropped unused.
QList<Point> _filterPoints(const QList<Point> &points, const QString &query);

} // namespace moxil
