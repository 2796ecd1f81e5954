// Chats: the chat list, look-ups, creation, direct chats, membership, the chat's profile, members and bans,
// the leaderboard, invites, reports, and the territory.

#include "data/datasources/remote/api_data_source.h"

#include "core/utils/json_read.h"
#include "data/datasources/remote/operation_support.h"

namespace moxil {

using namespace apisupport;
using Json = ApiDataSource::Json;
using Body = ApiDataSource::Body;

namespace {

// Builds each chat request's path, query and JSON body, sends it through request, and reads the
// reply with the replyform helpers into Chat, ChatMember, ChatWithActions or raw JSON. Paths for a
// chat known by its id come from chatPath and memberPath. Calls that may receive either an id or a
// username go through chatKeyPath, and a few build the routing form directly. Username and square
// changes wrap request in withErrorText and then movingTolvens, while chat creation and profile
// edits use movingTolvens alone. Nothing here keeps state between calls.
QString chatPath(const QString &chatId, const QString &suffix = {})
{
    return QStringLiteral("/chats/") + ApiDataSource::segment(chatId) + suffix;
}

QString memberPath(const QString &chatId, qint64 userId, const QString &suffix = {})
{
    // For chat "c1", user 7 and suffix "/ban", the path is "/chats/" + segment("c1") + "/members/"
    // + segment(7) + "/ban"; an empty suffix addresses the member itself.
    return chatPath(chatId, QStringLiteral("/members/") + ApiDataSource::segment(userId) + suffix);
}

// The payload's "chat" (or the payload itself) with its "actions"; the guest actions when it carries none.
ChatWithActions readChatWithActions(const Json &body)
{
    // payload is a local copy, so chat and actions below can stay references into it for the rest
    // of the function.
    const Json payload = replyform::payloadOrBody(body);
    const Json &nested = jsonread::member(payload, "chat");
    // When member yields null for "chat", the payload is taken as the chat itself, so a wrapped
    // reply and a bare one are read the same way.
    const Json &chat = nested.is_null() ? payload : nested;
    if (!chat.is_object())
        throw FormatError(QStringLiteral("Reply \"chat\" is not a JSON object (%1)").arg(jsonread::kindName(chat)));
    const Json &actions = jsonread::member(payload, "actions");
    // An actions value that is present but not an object is an error; only a null one falls back
    // to the guest actions.
    if (!actions.is_null() && !actions.is_object())
        throw FormatError(
            QStringLiteral("Reply \"actions\" is not a JSON object (%1)").arg(jsonread::kindName(actions)));
    return ChatWithActions{Chat::fromJson(chat), actions.is_null() ? ChatActions::guest() : ChatActions::fromJson(actions)};
}

Body usernameBody(const QString &username)
{
    Body body = Body::object();
    body["username"] = fromQString(username);
    return body;
}

} // namespace

QCoro::Task<QList<Chat>> ApiDataSource::getUserChats()
{
    const HttpResponse response = co_await request("GET", QStringLiteral("/chats"));
    co_return replyform::entities<Chat>(replyform::listWhenPresent(response.body));
}

QCoro::Task<ChatWithActions> ApiDataSource::getChatById(QString key)
{
    // Both suffixes are empty, so the chat is addressed by the key alone, whichever form
    // chatKeyPath builds.
    const HttpResponse response = co_await request("GET", chatKeyPath(key, QStringLiteral("/chats/"), {}, {}));
    co_return readChatWithActions(response.body);
}

QCoro::Task<ChatWithActions> ApiDataSource::getChatByUsername(QString username)
{
    // Always the routing path, whatever the username looks like.
    const HttpResponse response = co_await request("GET", QStringLiteral("/routing/chat/") + segment(username));
    co_return readChatWithActions(response.body);
}

QCoro::Task<Chat> ApiDataSource::createChat(QString name, QString color, QString icon, double latitude,
                                            double longitude)
{
    Body body = Body::object();
    body["name"] = fromQString(name);
    // description goes out as an explicit JSON null and type is always Chat::mapType; the caller
    // has no parameter for either.
    body["description"] = nullptr;
    body["color"] = fromQString(color);
    body["type"] = Chat::mapType;
    body["latitude"] = latitude;
    body["longitude"] = longitude;
    body["icon"] = fromQString(icon);
    const HttpResponse response = co_await movingTolvens(request("POST", QStringLiteral("/chats"), {}, std::move(body)));
    co_return Chat::fromJson(replyform::payloadOrBody(response.body));
}

QCoro::Task<Chat> ApiDataSource::startDirectChat(qint64 userId)
{
    Body body = Body::object();
    body["user_id"] = userId;
    const HttpResponse response = co_await request("POST", QStringLiteral("/chats/direct"), {}, std::move(body));
    co_return Chat::fromJson(replyform::payloadOrBody(response.body));
}

QCoro::Task<Json> ApiDataSource::joinChatAsMember(QString key)
{
    const HttpResponse response =
        co_await request("POST", chatKeyPath(key, QStringLiteral("/chats/"), QStringLiteral("/join"), QStringLiteral("/join")));
    co_return replyform::payloadOrBody(response.body);
}

QCoro::Task<void> ApiDataSource::leaveChat(QString chatId)
{
    co_await request("DELETE", chatPath(chatId, QStringLiteral("/leave")));
}

QCoro::Task<void> ApiDataSource::updateChatMemberSettings(QString chatId, bool notificationsEnabled)
{
    Body body = Body::object();
    body["notifications_enabled"] = notificationsEnabled;
    co_await request("PUT", chatPath(chatId, QStringLiteral("/member-settings")), {}, std::move(body));
}

QCoro::Task<Chat> ApiDataSource::updateChatProfile(QString chatId, QString name, QString description, QString color,
                                                   std::optional<QString> icon, qint64 background, bool allowPoints,
                                                   bool allowMessages, qint64 pointCreationFee, bool autobanEnabled)
{
    Body body = Body::object();
    body["name"] = fromQString(name);
    body["description"] = fromQString(description);
    body["color"] = fromQString(color);
    // Without an icon the key is left out of the body altogether; every other field is always
    // sent.
    if (icon)
        body["icon"] = fromQString(*icon);
    body["background"] = background;
    body["allow_points"] = allowPoints;
    body["allow_messages"] = allowMessages;
    body["point_creation_fee"] = pointCreationFee;
    body["autoban_enabled"] = autobanEnabled;
    const HttpResponse response = co_await movingTolvens(request("PUT", chatPath(chatId), {}, std::move(body)));
    co_return Chat::fromJson(replyform::payloadOrBody(response.body));
}

QCoro::Task<void> ApiDataSource::updateChatTTL(qint64 chatId, qint64 days)
{
    Body body = Body::object();
    body["days"] = days;
    // The chat id is a number here, so the path is built directly rather than through chatPath,
    // which takes text.
    co_await request("PATCH", QStringLiteral("/chats/") + segment(chatId) + QStringLiteral("/ttl"), {},
                     std::move(body));
}

QCoro::Task<Json> ApiDataSource::getChatUsernameHistory(QString chatId)
{
    const HttpResponse response = co_await request("GET", chatPath(chatId, QStringLiteral("/username-history")));
    co_return replyform::listOrEmpty(response.body);
}

QCoro::Task<Chat> ApiDataSource::updateChatUsername(QString chatId, QString username)
{
    const HttpResponse response = co_await movingTolvens(
        withErrorText(request("PUT", chatPath(chatId, QStringLiteral("/username")), {}, usernameBody(username))));
    co_return Chat::fromJson(replyform::payloadOrBody(response.body));
}

QCoro::Task<Chat> ApiDataSource::restoreChatUsername(QString chatId, QString username)
{
    const HttpResponse response = co_await movingTolvens(withErrorText(
        request("POST", chatPath(chatId, QStringLiteral("/username/restore")), {}, usernameBody(username))));
    co_return Chat::fromJson(replyform::payloadOrBody(response.body));
}

QCoro::Task<QList<ChatMember>> ApiDataSource::getChatMembers(QString chatId)
{
    const HttpResponse response = co_await request("GET", chatPath(chatId, QStringLiteral("/members")));
    co_return replyform::entities<ChatMember>(replyform::listRequired(response.body));
}

QCoro::Task<void> ApiDataSource::updateChatMember(QString chatId, qint64 userId, QString role, bool canDeleteMessages,
                                                  bool canPinMessages, bool canManageRoles, bool canCreateMapPoints,
                                                  bool canBlockUsers, bool canRemoveUsers, bool canManageBanned)
{
    Body body = Body::object();
    body["role"] = fromQString(role);
    body["can_delete_messages"] = canDeleteMessages;
    body["can_pin_messages"] = canPinMessages;
    body["can_manage_roles"] = canManageRoles;
    body["can_create_map_points"] = canCreateMapPoints;
    body["can_block_users"] = canBlockUsers;
    body["can_remove_users"] = canRemoveUsers;
    body["can_manage_banned"] = canManageBanned;
    co_await request("PUT", memberPath(chatId, userId), {}, std::move(body));
}

QCoro::Task<Json> ApiDataSource::getChatBans(QString chatId)
{
    const HttpResponse response = co_await request("GET", chatPath(chatId, QStringLiteral("/bans")));
    co_return replyform::listRequired(response.body);
}

QCoro::Task<void> ApiDataSource::banChatMember(QString chatId, qint64 userId, bool isPermanent,
                                               std::optional<QString> reason, std::optional<qint64> durationHours)
{
    Body body = Body::object();
    // is_permanent is always sent; reason and duration_hours go out only when given.
    body["is_permanent"] = isPermanent;
    if (reason)
        body["reason"] = fromQString(*reason);
    if (durationHours)
        body["duration_hours"] = *durationHours;
    co_await request("POST", memberPath(chatId, userId, QStringLiteral("/ban")), {}, std::move(body));
}

QCoro::Task<void> ApiDataSource::unbanChatMember(QString chatId, qint64 userId)
{
    co_await request("DELETE", memberPath(chatId, userId, QStringLiteral("/ban")));
}

QCoro::Task<void> ApiDataSource::deleteUserMessages(QString chatId, qint64 userId)
{
    co_await request("DELETE", memberPath(chatId, userId, QStringLiteral("/messages")));
}

QCoro::Task<Json> ApiDataSource::getChatLeaderboard(QString chatId)
{
    const HttpResponse response = co_await request("GET", chatPath(chatId, QStringLiteral("/leaderboard")));
    co_return replyform::listIfList(response.body);
}

QCoro::Task<Json> ApiDataSource::createReferralInvite(QString chatId)
{
    const HttpResponse response = co_await request("POST", chatPath(chatId, QStringLiteral("/referral-invite")));
    co_return replyform::payload(response.body);
}

QCoro::Task<void> ApiDataSource::approveReport(QString chatId, QString reportId, bool ban)
{
    Body body = Body::object();
    body["ban"] = ban;
    // reportId is encoded as its own segment between "/reports/" and "/approve".
    co_await request("POST", chatPath(chatId, QStringLiteral("/reports/") + segment(reportId) + QStringLiteral("/approve")),
                     {}, std::move(body));
}

QCoro::Task<Json> ApiDataSource::checkSquareAvailability(double latitude, double longitude)
{
    // Both coordinates are written through queryNumber under the names lat and lng.
    const Query query = {{QStringLiteral("lat"), queryNumber(latitude)}, {QStringLiteral("lng"), queryNumber(longitude)}};
    const HttpResponse response = co_await request("GET", QStringLiteral("/chats/squares/check"), query);
    // A non-object body binds to jsonread::nullJson, so the reference always points at a living
    // value and the single check below covers both bad shapes.
    const Json &data = response.body.is_object() ? jsonread::member(response.body, "data") : jsonread::nullJson();
    if (!data.is_object())
        throw MoxilError(QStringLiteral("Invalid response format"));
    // data refers into response.body, which lives until the co_return copies it out.
    co_return data;
}

QCoro::Task<Json> ApiDataSource::getTerritoryData(QString key)
{
    const HttpResponse response = co_await request(
        "GET", chatKeyPath(key, QStringLiteral("/chats/"), QStringLiteral("/territory"), QStringLiteral("/territory")));
    co_return replyform::payloadOrBody(response.body);
}

QCoro::Task<Json> ApiDataSource::addSquare(QString key, double latitude, double longitude)
{
    Body body = Body::object();
    body["latitude"] = latitude;
    body["longitude"] = longitude;
    const HttpResponse response = co_await movingTolvens(withErrorText(request(
        "POST", chatKeyPath(key, QStringLiteral("/chats/"), QStringLiteral("/squares"), QStringLiteral("/squares")), {},
        std::move(body))));
    co_return replyform::payloadOrBody(response.body);
}

QCoro::Task<Json> ApiDataSource::attackSquare(QString key, QString squareId)
{
    // squareId is encoded as its own segment between "/squares/" and "/attack".
    const QString suffix = QStringLiteral("/squares/") + segment(squareId) + QStringLiteral("/attack");
    const HttpResponse response = co_await movingTolvens(
        withErrorText(request("POST", chatKeyPath(key, QStringLiteral("/chats/"), suffix, suffix))));
    co_return replyform::payloadOrBody(response.body);
}

QCoro::Task<Json> ApiDataSource::upgradeSquare(QString key, QString squareId)
{
    // The backend upgrades squares through the routing form only, even for an id key.
    const HttpResponse response = co_await movingTolvens(withErrorText(
        request("PUT", QStringLiteral("/routing/chat/") + segment(key) + QStringLiteral("/squares/") + segment(squareId)
                           + QStringLiteral("/upgrade"))));
    co_return replyform::payloadOrBody(response.body);
}

} // namespace moxil
