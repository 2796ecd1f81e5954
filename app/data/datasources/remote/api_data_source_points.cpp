// Points, reward events with their QR participation, and check-ins.

#include "data/datasources/remote/api_data_source.h"

#include "core/utils/data_converters.h"
#include "core/utils/json_read.h"
#include "data/datasources/remote/operation_support.h"

namespace moxil {

using namespace apisupport;
using Json = ApiDataSource::Json;
using Body = ApiDataSource::Body;

namespace {

// Builds "/points/" followed by the id as ApiDataSource::segment renders it, then `suffix`. The
// default empty suffix gives the bare point path used by get, update and delete. For example,
// pointPath("7", "/renew") yields "/points/" + segment("7") + "/renew".
QString pointPath(const QString &pointId, const QString &suffix = {})
{
    return QStringLiteral("/points/") + ApiDataSource::segment(pointId) + suffix;
}

// Same scheme as pointPath, under "/events/"; deleteEvent and generateQRToken build their paths
// with it.
QString eventPath(const QString &eventId, const QString &suffix = {})
{
    return QStringLiteral("/events/") + ApiDataSource::segment(eventId) + suffix;
}

// A one-member object {"username": ...} sent by changePointUsername and restorePointUsername; the
// users file keeps its own copy in its own anonymous namespace, so the two never clash.
Body usernameBody(const QString &username)
{
    Body body = Body::object();
    body["username"] = fromQString(username);
    return body;
}

// The instant in UTC: "2030-01-02T03:04:05.000Z".
std::string utcIso(const DateTime &at)
{
    // Converting with toUtc before formatting sends the same instant even when `at` is a local
    // time, so the server never receives a wall-clock time without its zone.
    return at.toUtc().toIsoString().toStdString();
}

// The day's counters from the payload ("data", else the body); with `withCheckin` also the check-in, the
// payload's "checkin" or the payload itself.
CheckinResult readCheckinResult(const Json &body, bool withCheckin)
{
    // The payload is taken once; both modes read the day's counters from it, and only the check-in
    // part depends on `withCheckin`.
    const Json payload = replyform::payloadOrBody(body);
    CheckinResult result;
    if (withCheckin) {
        const Json &nested = jsonread::member(payload, "checkin");
        // A null "checkin" member makes the whole payload the check-in, so a reply with or without
        // that wrapper both parse.
        const Json &checkin = nested.is_null() ? payload : nested;
        // Rejects a non-object before Checkin::fromJson sees it; the FormatError names the JSON
        // kind found, and no counters are read after it.
        if (!checkin.is_object())
            throw FormatError(
                QStringLiteral("Reply \"checkin\" is not a JSON object (%1)").arg(jsonread::kindName(checkin)));
        result.checkin = Checkin::fromJson(checkin);
    }
    // The counters are read the same way whether or not a check-in was parsed;
    // getDailyCheckinCount relies on this with `withCheckin` false.
    result.dailyCount = jsonread::truncated(payload, "daily_count", 0);
    result.remainingFree = jsonread::truncated(payload, "remaining_free", 5);
    result.dailyFreeLimit = jsonread::truncated(payload, "daily_free_limit", 5);
    return result;
}

} // namespace

// ---- Points ----

QCoro::Task<QList<Point>> ApiDataSource::getPointsByChatId(QString chatId)
{
    const HttpResponse response =
        co_await request("GET", QStringLiteral("/chats/") + segment(chatId) + QStringLiteral("/points"));
    // Each list endpoint here uses its own replyform list reader (listBody, listFromObjectOrBody,
    // listOrEmpty); keep each reader with its endpoint.
    co_return replyform::entities<Point>(replyform::listBody(response.body));
}

QCoro::Task<Point> ApiDataSource::getPointById(QString pointId)
{
    const HttpResponse response = co_await request("GET", pointPath(pointId));
    // Plain reads parse replyform::payloadOrBody, while create, renew and the username calls parse
    // replyform::payload.
    co_return Point::fromJson(replyform::payloadOrBody(response.body));
}

QCoro::Task<Point> ApiDataSource::getPointByUsername(QString username)
{
    // Looks the point up by username under "/routing/point/"; unlike getUserIdByUsername, no
    // leading "@" is stripped first.
    const HttpResponse response = co_await request("GET", QStringLiteral("/routing/point/") + segment(username));
    co_return Point::fromJson(replyform::payloadOrBody(response.body));
}

QCoro::Task<Point> ApiDataSource::createPointOnMap(QString chatId, QString name, QString description, QString emoji,
                                                   QString color, double latitude, double longitude,
                                                   std::optional<QString> phone, std::optional<QString> website,
                                                   std::optional<QString> workingHours, QStringList tags,
                                                   bool autoRenew)
{
    // Only working hours get this treatment: an empty string becomes an absent value before
    // fromOptional, while an empty phone or website is sent as given.
    if (workingHours && workingHours->isEmpty())
        workingHours.reset();
    // Tags keep their order; an empty list is sent as an empty JSON array.
    Body tagList = Body::array();
    for (const QString &tag : tags)
        tagList.emplace_back(fromQString(tag));

    Body body = Body::object();
    body["name"] = fromQString(name);
    body["description"] = fromQString(description);
    body["emoji"] = fromQString(emoji);
    body["color"] = fromQString(color);
    body["phone"] = fromOptional(phone);
    body["website"] = fromOptional(website);
    body["working_hours"] = fromOptional(workingHours);
    body["latitude"] = latitude;
    body["longitude"] = longitude;
    body["chat_id"] = fromQString(chatId);
    body["auto_renew"] = autoRenew;
    body["contacts"] = Body::array(); // contacts are added after creation
    body["tags"] = std::move(tagList);
    // Creating, deleting, renewing, the username changes, event creation, deletion, QR scanning
    // and check-ins go through movingTolvens; the plain reads do not.
    const HttpResponse response = co_await movingTolvens(request("POST", QStringLiteral("/points"), {}, std::move(body)));
    co_return Point::fromJson(replyform::payload(response.body));
}

QCoro::Task<Point> ApiDataSource::updatePoint(QString pointId, Body fields)
{
    // `fields` is sent unchanged as the PUT body, so the caller picks which members change.
    const HttpResponse response = co_await request("PUT", pointPath(pointId), {}, std::move(fields));
    co_return Point::fromJson(replyform::payloadOrBody(response.body));
}

QCoro::Task<void> ApiDataSource::deletePoint(QString pointId)
{
    // Nothing is read from the reply; a failure reaches the caller only as an exception from the
    // awaited request.
    co_await movingTolvens(request("DELETE", pointPath(pointId)));
}

QCoro::Task<Point> ApiDataSource::renewPoint(QString pointId)
{
    const HttpResponse response = co_await movingTolvens(request("POST", pointPath(pointId, QStringLiteral("/renew"))));
    co_return Point::fromJson(replyform::payload(response.body));
}

QCoro::Task<void> ApiDataSource::reportPoint(QString pointId, QString reason)
{
    Body body = Body::object();
    body["reason"] = fromQString(reason);
    // The report's reply body is discarded.
    co_await request("POST", pointPath(pointId, QStringLiteral("/report")), {}, std::move(body));
}

QCoro::Task<Json> ApiDataSource::togglePointFavorite(QString pointId)
{
    const HttpResponse response = co_await request("POST", pointPath(pointId, QStringLiteral("/favorite")));
    // Returned as raw JSON rather than a Point, so the caller reads whatever the toggle reply
    // carries.
    co_return replyform::payloadOrBody(response.body);
}

QCoro::Task<QList<Point>> ApiDataSource::getFavoritePoints()
{
    const HttpResponse response = co_await request("GET", QStringLiteral("/points/favorites"));
    co_return replyform::entities<Point>(replyform::listFromObjectOrBody(response.body));
}

QCoro::Task<QList<Point>> ApiDataSource::getMyPoints()
{
    const HttpResponse response = co_await request("GET", QStringLiteral("/points/my"));
    co_return replyform::entities<Point>(replyform::listOrEmpty(response.body));
}

QCoro::Task<Json> ApiDataSource::checkPointPermissions(QString chatId, qint64 tagCount, double latitude,
                                                       double longitude)
{
    // Numbers go through queryNumber, while the chat id is passed as text.
    const Query query = {{QStringLiteral("lat"), queryNumber(latitude)},
                         {QStringLiteral("lng"), queryNumber(longitude)},
                         {QStringLiteral("chat_id"), chatId},
                         {QStringLiteral("tag_count"), queryNumber(tagCount)}};
    const HttpResponse response = co_await request("GET", QStringLiteral("/points/check-permissions"), query);
    co_return replyform::payload(response.body);
}

QCoro::Task<Json> ApiDataSource::getPointBaseCost(QString pointId)
{
    const HttpResponse response = co_await request("GET", pointPath(pointId, QStringLiteral("/base-cost")));
    co_return replyform::payload(response.body);
}

QCoro::Task<Json> ApiDataSource::getPointUsernameHistory(QString pointId)
{
    const HttpResponse response = co_await request("GET", pointPath(pointId, QStringLiteral("/username-history")));
    // Returned as a JSON list, not parsed into entities.
    co_return replyform::listOrEmpty(response.body);
}

QCoro::Task<Point> ApiDataSource::changePointUsername(QString pointId, QString username)
{
    // withErrorText wraps the request first and movingTolvens wraps the result;
    // restorePointUsername and the users file's own username calls use the same order.
    const HttpResponse response = co_await movingTolvens(withErrorText(
        request("PUT", pointPath(pointId, QStringLiteral("/username")), {}, usernameBody(username))));
    co_return Point::fromJson(replyform::payload(response.body));
}

QCoro::Task<Point> ApiDataSource::restorePointUsername(QString pointId, QString username)
{
    const HttpResponse response = co_await movingTolvens(withErrorText(
        request("POST", pointPath(pointId, QStringLiteral("/username/restore")), {}, usernameBody(username))));
    co_return Point::fromJson(replyform::payload(response.body));
}

// ---- Events ----

QCoro::Task<QList<Event>> ApiDataSource::getEventsForPoint(QString pointId)
{
    const HttpResponse response = co_await request("GET", QStringLiteral("/events/point/") + segment(pointId));
    co_return replyform::entities<Event>(replyform::listFromObjectOrBody(response.body));
}

// Unlike the other point calls, `pointId` is a qint64 here and is sent as a JSON number in
// "point_id".
QCoro::Task<Event> ApiDataSource::createEvent(qint64 pointId, QString title, QString description,
                                              qint64 rewardPerParticipant, qint64 maxParticipants, DateTime startsAt,
                                              DateTime endsAt)
{
    Body body = Body::object();
    body["title"] = fromQString(title);
    body["description"] = fromQString(description);
    body["point_id"] = pointId;
    body["reward_per_participant"] = rewardPerParticipant;
    body["max_participants"] = maxParticipants;
    // Both bounds go through utcIso, so they reach the server as UTC strings with a trailing "Z".
    body["starts_at"] = utcIso(startsAt);
    body["ends_at"] = utcIso(endsAt);
    const HttpResponse response = co_await movingTolvens(request("POST", QStringLiteral("/events"), {}, std::move(body)));
    co_return Event::fromJson(replyform::objectPayload(response.body));
}

QCoro::Task<void> ApiDataSource::deleteEvent(QString eventId)
{
    co_await movingTolvens(request("DELETE", eventPath(eventId)));
}

QCoro::Task<ApiDataSource::QrToken> ApiDataSource::generateQRToken(QString eventId)
{
    const HttpResponse response = co_await request("POST", eventPath(eventId, QStringLiteral("/qr")));
    // objectPayload is used here and in createEvent and scanEventQR, while the other event calls
    // read lists.
    const Json payload = replyform::objectPayload(response.body);
    const QString token = jsonread::text(payload, "token");
    const QString expiresAt = jsonread::text(payload, "expires_at");
    // The expiry text must get through parseIsoOrThrow before a QrToken is built; the token text
    // itself is not checked here.
    co_return QrToken{token, parseIsoOrThrow(expiresAt)};
}

QCoro::Task<Json> ApiDataSource::scanEventQR(QString token)
{
    Body body = Body::object();
    body["token"] = fromQString(token);
    const HttpResponse response = co_await movingTolvens(request("POST", QStringLiteral("/events/scan"), {}, std::move(body)));
    const Json payload = replyform::objectPayload(response.body);
    // The scan reply is reduced to two members, "reward" and "participant_user_id", each read with
    // 0 as the third argument; every other member is dropped.
    co_return Json{{"reward", jsonread::truncated(payload, "reward", 0)},
                   {"participant_user_id", jsonread::truncated(payload, "participant_user_id", 0)}};
}

// ---- Check-ins ----

QCoro::Task<CheckinResult> ApiDataSource::createCheckin(QString chatId, bool notifyChat, std::optional<QString> pointId,
                                                        double latitude, double longitude)
{
    Body body = Body::object();
    body["chat_id"] = fromQString(chatId);
    // Without a point the "point_id" key is left out entirely rather than sent as null.
    if (pointId)
        body["point_id"] = fromQString(*pointId);
    body["latitude"] = latitude;
    body["longitude"] = longitude;
    body["notify_chat"] = notifyChat;
    const HttpResponse response = co_await movingTolvens(request("POST", QStringLiteral("/checkins"), {}, std::move(body)));
    // Passing true makes a check-in object mandatory in the reply, besides the counters.
    co_return readCheckinResult(response.body, true);
}

QCoro::Task<CheckinResult> ApiDataSource::getDailyCheckinCount()
{
    const HttpResponse response = co_await request("GET", QStringLiteral("/checkins/today"));
    // Passing false reads only the counters; the result's check-in is left as CheckinResult
    // default-constructs it.
    co_return readCheckinResult(response.body, false);
}

} // namespace moxil
