#pragma once

// What a route's builder receives: the location navigated to, read against one route of the table.

#include <QMap>
#include <QString>
#include <QVariant>

namespace moxil {

struct RouteMatch {
    QString location;        // the whole location navigated to, path and query, after redirects
    QString path;            // its path, without the query
    QString matchedLocation; // the part of the path this route matched: "/chats/7/info" for the info route
    QString routePath;       // the route's full pattern: "/chats/:chatId/info"
    QString name;            // the route's name, empty for a route without one
    QMap<QString, QString> pathParameters;  // percent-decoded
    QMap<QString, QString> queryParameters; // percent-decoded; the first value of a repeated key
    QVariant extra;          // the navigation's in-memory extra, the same for every route on the way
    QString error;           // why nothing matched (the not-found page only)

    QString pathParameter(const QString &key) const { return pathParameters.value(key); }
    bool hasQueryParameter(const QString &key) const { return queryParameters.contains(key); }
};

} // namespace moxil
