// Users: the own username, blocked users, user search and look-up, another user's chats and points, and
// reputation.

#include "data/datasources/remote/api_data_source.h"

#include "core/utils/json_read.h"
#include "data/datasources/remote/operation_support.h"

namespace moxil {

using namespace apisupport;
using Json = ApiDataSource::Json;
using Body = ApiDataSource::Body;

namespace {

// Builds the {"username": ...} body for updateMyUsername and restoreMyUsername.
Body usernameBody(const QString &username)
{
    Body body = Body::object();
    body["username"] = fromQString(username);
    return body;
}

} // namespace

QCoro::Task<Json> ApiDataSource::getMyUsernameHistory()
{
    const HttpResponse response = co_await request("GET", QStringLiteral("/users/me/username-history"));
    // The history is returned as a JSON list, not parsed into entities.
    co_return replyform::listOrEmpty(response.body);
}

QCoro::Task<User> ApiDataSource::updateMyUsername(QString username)
{
    // withErrorText wraps the request and movingTolvens wraps that, the same order as the point
    // username calls.
    const HttpResponse response = co_await movingTolvens(
        withErrorText(request("PUT", QStringLiteral("/users/me/username"), {}, usernameBody(username))));
    // The user calls parse replyform::payloadOrBody, whereas the point username calls parse
    // replyform::payload.
    co_return User::fromJson(replyform::payloadOrBody(response.body));
}

QCoro::Task<User> ApiDataSource::restoreMyUsername(QString username)
{
    const HttpResponse response = co_await movingTolvens(withErrorText(
        request("POST", QStringLiteral("/users/me/username/restore"), {}, usernameBody(username))));
    co_return User::fromJson(replyform::payloadOrBody(response.body));
}

QCoro::Task<QList<User>> ApiDataSource::listBlockedUsers()
{
    const HttpResponse response = co_await request("GET", QStringLiteral("/users/me/blocks"));
    co_return replyform::entities<User>(replyform::listOrEmpty(response.body));
}

QCoro::Task<void> ApiDataSource::blockUser(qint64 userId)
{
    // The numeric id goes into the path through segment; nothing is read from the reply, for
    // blocking as for unblocking.
    co_await request("POST", QStringLiteral("/users/me/blocks/") + segment(userId));
}

QCoro::Task<void> ApiDataSource::unblockUser(qint64 userId)
{
    co_await request("DELETE", QStringLiteral("/users/me/blocks/") + segment(userId));
}

QCoro::Task<Json> ApiDataSource::searchUsers(QString query)
{
    // The search text is sent unchanged as "q"; an empty query is not rejected here.
    const Query parameters = {{QStringLiteral("q"), query}};
    const HttpResponse response = co_await request("GET", QStringLiteral("/users/search"), parameters);
    co_return replyform::listOrEmpty(response.body);
}

QCoro::Task<qint64> ApiDataSource::getUserIdByUsername(QString username)
{
    if (username.startsWith(QLatin1Char('@')))
        username.remove(0, 1); // exactly one: "@@name" keeps its second "@"
    // For example, "@alice" is looked up as "alice", and "alice" as is.
    const HttpResponse response = co_await request("GET", QStringLiteral("/routing/user/") + segment(username));
    // Only the "id" member of the payload is returned, read with jsonread::truncated and no third
    // argument.
    co_return jsonread::truncated(replyform::payload(response.body), "id");
}

QCoro::Task<QList<Chat>> ApiDataSource::getUserPublicChats(qint64 userId)
{
    const HttpResponse response =
        co_await request("GET", QStringLiteral("/users/") + segment(userId) + QStringLiteral("/chats"));
    co_return replyform::entities<Chat>(replyform::listOrEmpty(response.body));
}

QCoro::Task<QList<Point>> ApiDataSource::getPointsByUserId(qint64 userId)
{
    const HttpResponse response =
        co_await request("GET", QStringLiteral("/users/") + segment(userId) + QStringLiteral("/points"));
    co_return replyform::entities<Point>(replyform::listOrEmpty(response.body));
}

QCoro::Task<Json> ApiDataSource::getMyReputationEvents()
{
    const HttpResponse response = co_await request("GET", QStringLiteral("/users/me/reputation/events"));
    co_return replyform::listOrEmpty(response.body);
}

// `userId` is a QString here, while the block, chats and points calls take a qint64.
QCoro::Task<Json> ApiDataSource::getUserReputation(QString userId)
{
    const HttpResponse response =
        co_await request("GET", QStringLiteral("/users/") + segment(userId) + QStringLiteral("/reputation"));
    co_return replyform::payload(response.body);
}

QCoro::Task<qint64> ApiDataSource::getChatReputation(QString chatId, QString userId)
{
    const HttpResponse response = co_await request(
        "GET", QStringLiteral("/chats/") + segment(chatId) + QStringLiteral("/reputation/") + segment(userId));
    // Only the "score" member of the chat reputation payload is returned.
    co_return jsonread::truncated(replyform::payload(response.body), "score");
}

} // namespace moxil
