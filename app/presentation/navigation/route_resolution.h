#pragma once

// Reading a location against a route table: which routes it passes on the way (table order, depth first, the
// first match wins), what each receives, the redirects on the way, and the location a named route stands for.
// The router and the one opener (page_navigation.h) both resolve through here.

#include "presentation/navigation/route_match.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

namespace moxil {

struct Route;

// One route on the way to a location, with what it receives.
struct RouteStep {
    const Route *route;
    RouteMatch match;
};

struct RouteResolution {
    QList<RouteStep> steps; // outermost first; empty when nothing matched
    QString location; // after redirects
    QString error; // set when nothing matched
};

// Follows redirects (at most ten hops) and matches the location; every step gets `extra`.
RouteResolution resolveLocation(const QList<Route> &routes, const QString &location, const QVariant &extra);

// The path of a location: without query and fragment, without a trailing "/".
QString locationPath(const QString &location);

// The full pattern of every named route ("chat-info" -> "/chats/:chatId/info").
QMap<QString, QString> namedPatterns(const QList<Route> &routes);

// The location for a pattern: path parameters percent-encoded into it, then the query. Empty when a path
// parameter is missing.
QString fillPattern(const QString &pattern, const QMap<QString, QString> &pathParameters,
    const QMap<QString, QString> &queryParameters);

} // namespace moxil
