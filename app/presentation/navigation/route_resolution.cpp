/*
 * Parses a location into path segments and a query map where the first value of a key wins. It
 * then matches the location depth first against the route table, backtracking when needed, and
 * follows route redirects until a location needs none. matchRoutes fills only the per-route parts
 * of each RouteMatch, and resolveLocation then adds the full location and the extra to every step.
 * namedPatterns and fillPattern work the other way, turning a named route's pattern and parameter
 * values back into a location string.
 */
#include "presentation/navigation/route_resolution.h"

#include "presentation/navigation/route.h"

#include <QUrl>
#include <QUrlQuery>

namespace moxil {

namespace {

constexpr int maxRedirects = 10;

// Percent-encodes every character that is not unreserved, so a value holding "/" becomes "%2F" and
// stays one segment when it is resolved again.
QString encodeComponent(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString decodeComponent(const QString &text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
}

QStringList patternSegments(const QString &path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// An absolute child path stands alone; otherwise "/chats/:chatId" and "info" give
// "/chats/:chatId/info".
QString joinPattern(const QString &parent, const QString &path)
{
    if (path.startsWith(QLatin1Char('/')))
        return path;
    if (parent.endsWith(QLatin1Char('/')))
        return parent + path;
    return parent + QLatin1Char('/') + path;
}

struct ParsedLocation {
    bool valid = false;
    QString path;
    QStringList segments; // still percent-encoded
    QMap<QString, QString> query;
};

// Example: "/chats/7/?messageId=3#top" gives path "/chats/7", segments "chats" and "7", and query
// messageId=3. A location that does not start with "/" or that contains "//" stays invalid.
ParsedLocation parseLocation(const QString &location)
{
    ParsedLocation parsed;
    QString rest = location;
    if (const qsizetype hash = rest.indexOf(QLatin1Char('#')); hash >= 0)
        rest.truncate(hash);
    QString queryText;
    if (const qsizetype question = rest.indexOf(QLatin1Char('?')); question >= 0) {
        queryText = rest.mid(question + 1);
        rest.truncate(question);
    }
    if (!rest.startsWith(QLatin1Char('/')))
        return parsed;
    // The root keeps its slash; any other trailing slash is dropped, so "/points/" matches
    // "/points".
    if (rest.size() > 1 && rest.endsWith(QLatin1Char('/')))
        rest.chop(1);
    parsed.path = rest;
    parsed.segments = rest.mid(1).split(QLatin1Char('/'));
    if (rest == QLatin1String("/"))
        parsed.segments.clear();
    for (const QString &segment : parsed.segments) {
        if (segment.isEmpty())
            return parsed; // "//" inside the path
    }
    const QUrlQuery query(queryText);
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        // The first value of a repeated key wins.
        if (!parsed.query.contains(key))
            parsed.query.insert(key, value);
    }
    parsed.valid = true;
    return parsed;
}

// Depth-first, in table order: a route that matches a prefix of the path tries its nested routes for the
// rest, and gives way to the next route when none of them matches.
bool matchRoutes(const QList<Route> &routes, const ParsedLocation &location, qsizetype consumed,
    const QString &parentPattern, const QMap<QString, QString> &parentParameters, QList<RouteStep> &steps)
{
    for (const Route &route : routes) {
        const QStringList pattern = patternSegments(route.path);
        // A pattern longer than the segments left cannot match.
        if (consumed + pattern.size() > location.segments.size())
            continue;
        // Each route gets its own copy, so parameters from a failed attempt never reach the next
        // sibling.
        QMap<QString, QString> parameters = parentParameters;
        bool matches = true;
        for (qsizetype i = 0; i < pattern.size() && matches; ++i) {
            // Segments are decoded one at a time here, so an encoded "/" inside a value never
            // splits it.
            const QString value = decodeComponent(location.segments.at(consumed + i));
            if (pattern.at(i).startsWith(QLatin1Char(':')))
                parameters.insert(pattern.at(i).mid(1), value);
            else
                matches = pattern.at(i) == value;
        }
        if (!matches)
            continue;
        const qsizetype end = consumed + pattern.size();
        RouteMatch match;
        match.path = location.path;
        match.matchedLocation = QLatin1Char('/') + location.segments.mid(0, end).join(QLatin1Char('/'));
        match.routePath = joinPattern(parentPattern, route.path);
        match.name = route.name;
        match.pathParameters = parameters;
        match.queryParameters = location.query;
        steps.append({ &route, match });
        // Example: "/chats/7/info" against "/chats/:chatId" with a nested "info" consumes 2 and
        // then 3 segments and ends with two steps. A route with pattern "/" consumes nothing, so
        // it is a prefix of any path and tries its nested routes.
        if (end == location.segments.size())
            return true;
        if (matchRoutes(route.routes, location, end, match.routePath, parameters, steps))
            return true;
        // No nested route matched the rest: this step is dropped and the next sibling is tried.
        steps.removeLast();
    }
    return false;
}

void collectNames(const QList<Route> &routes, const QString &parentPattern, QMap<QString, QString> &names)
{
    for (const Route &route : routes) {
        const QString pattern = joinPattern(parentPattern, route.path);
        // The first route with a given name, in table order and depth first, keeps that name;
        // later duplicates are ignored.
        if (!route.name.isEmpty() && !names.contains(route.name))
            names.insert(route.name, pattern);
        collectNames(route.routes, pattern, names);
    }
}

} // namespace

RouteResolution resolveLocation(const QList<Route> &routes, const QString &start, const QVariant &extra)
{
    RouteResolution resolution;
    QString location = start;
    // hop runs from 0 to maxRedirects, so ten redirects are followed, and an eleventh ends in the
    // loop error.
    for (int hop = 0; hop <= maxRedirects; ++hop) {
        resolution.location = location;
        resolution.steps.clear();
        const ParsedLocation parsed = parseLocation(location);
        if (!parsed.valid || !matchRoutes(routes, parsed, 0, QString(), {}, resolution.steps)) {
            resolution.steps.clear();
            resolution.error = QStringLiteral("no routes for location: %1").arg(location);
            return resolution;
        }
        // matchRoutes leaves location and extra unset; every step shares them.
        for (RouteStep &step : resolution.steps) {
            step.match.location = location;
            step.match.extra = extra;
        }
        const RouteStep *redirecting = nullptr;
        // The outermost redirecting step wins, even when a nested step also redirects.
        for (const RouteStep &step : resolution.steps) {
            if (step.route->redirect) {
                redirecting = &step;
                break;
            }
        }
        if (!redirecting)
            return resolution;
        const QString target = redirecting->route->redirect(redirecting->match);
        // A redirect to the same location would repeat forever, so it ends at once in the loop
        // error.
        if (target == location)
            break;
        location = target;
    }
    // Reached after a self-redirect or when the last hop still redirected; the error names the
    // last location tried.
    resolution.steps.clear();
    resolution.error = QStringLiteral("redirect loop detected for location: %1").arg(resolution.location);
    return resolution;
}

// Empty when the location does not start with "/".
QString locationPath(const QString &location)
{
    return parseLocation(location).path;
}

QMap<QString, QString> namedPatterns(const QList<Route> &routes)
{
    QMap<QString, QString> names;
    collectNames(routes, QString(), names);
    return names;
}

QString fillPattern(
    const QString &pattern, const QMap<QString, QString> &pathParameters, const QMap<QString, QString> &queryParameters)
{
    QStringList segments;
    for (const QString &segment : patternSegments(pattern)) {
        if (!segment.startsWith(QLatin1Char(':'))) {
            segments << segment;
            continue;
        }
        const auto value = pathParameters.constFind(segment.mid(1));
        // A missing or empty parameter makes the whole location empty rather than leaving a blank
        // segment.
        if (value == pathParameters.constEnd() || value->isEmpty())
            return {};
        segments << encodeComponent(*value);
    }
    QString location = QLatin1Char('/') + segments.join(QLatin1Char('/'));
    QStringList query;
    // Query keys come out in QMap key order, each part percent-encoded; for example
    // "/chats/:chatId" with chatId "a b" and messageId "3" gives "/chats/a%20b?messageId=3".
    for (auto it = queryParameters.constBegin(); it != queryParameters.constEnd(); ++it)
        query << encodeComponent(it.key()) + QLatin1Char('=') + encodeComponent(it.value());
    if (!query.isEmpty())
        location += QLatin1Char('?') + query.join(QLatin1Char('&'));
    return location;
}

} // namespace moxil
