// The user operations against the fake backend: what goes over the wire and how each reply is read.

#include "operations_test_support.h"

using namespace moxil;
using namespace moxil::test;
using nlohmann::json;

namespace {

class UserOperationsTest : public OperationsTest {};

} // namespace

TEST_F(UserOperationsTest, WireForms)
{
    const json user = userJson(5);
    // Each row gives a label, a coroutine making one ApiDataSource call, and the expected method,
    // path, query and body, with an optional reply body. The update reply wraps the user in
    // "data", while the restore reply is the bare user. The search query keeps "&" and spaces as
    // one decoded value.
    runWireTable({
        {"username history", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getMyUsernameHistory(); },
         {"GET", "/users/me/username-history"}},
        {"update username", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.updateMyUsername("neo"); },
         {"PUT", "/users/me/username", {}, ordered({{"username", "neo"}})}, {{"data", user}}},
        {"restore username", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.restoreMyUsername("old"); },
         {"POST", "/users/me/username/restore", {}, ordered({{"username", "old"}})}, user},
        {"blocked users", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.listBlockedUsers(); },
         {"GET", "/users/me/blocks"}},
        {"block", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.blockUser(42); },
         {"POST", "/users/me/blocks/42"}},
        {"unblock", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.unblockUser(42); },
         {"DELETE", "/users/me/blocks/42"}},
        {"search", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.searchUsers("ann & bob"); },
         {"GET", "/users/search", {{"q", "ann & bob"}}}},
        {"id by username", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getUserIdByUsername("@ann"); },
         {"GET", "/routing/user/ann"}, {{"data", {{"id", 9}}}}},
        {"public chats", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getUserPublicChats(9); },
         {"GET", "/users/9/chats"}},
        {"points of a user", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getPointsByUserId(9); },
         {"GET", "/users/9/points"}},
        {"reputation events", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getMyReputationEvents(); },
         {"GET", "/users/me/reputation/events"}},
        {"user reputation", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getUserReputation("9"); },
         {"GET", "/users/9/reputation"}, {{"data", json::object()}}},
        {"chat reputation", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getChatReputation("7", "9"); },
         {"GET", "/chats/7/reputation/9"}, {{"data", {{"score", 3}}}}},
    });
}

// Only one leading "@" is removed: "@@ann" keeps its second "@", which is percent-encoded as %40.
// A "/" becomes %2F so the name stays one path segment.
TEST_F(UserOperationsTest, UsernameLookUpDropsOneAtSign)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("@ann"), QStringLiteral("/routing/user/ann")},
        {QStringLiteral("@@ann"), QStringLiteral("/routing/user/%40ann")},
        {QStringLiteral("ann"), QStringLiteral("/routing/user/ann")},
        {QStringLiteral("a/b"), QStringLiteral("/routing/user/a%2Fb")},
    };
    for (const auto &[name, path] : cases) {
        backend->reply("GET", path, 200, {{"data", {{"id", 12}}}});
        EXPECT_EQ(wait(api->getUserIdByUsername(name)), 12) << name.toStdString();
        EXPECT_EQ(backend->lastRequest().path, path);
    }

    backend->reply("GET", QStringLiteral("/routing/user/ann"), 200, {{"data", {{"id", 12.9}}}});
    // An id of 12.9 is read as 12, dropping the fraction. A string id, a missing id, a missing
    // "data" wrapper or an array under "data" fail with FormatError.
    EXPECT_EQ(wait(api->getUserIdByUsername(QStringLiteral("ann"))), 12);
    for (const json &bad : {json({{"data", {{"id", "12"}}}}), json({{"data", json::object()}}), json({{"id", 12}}),
                            json({{"data", json::array()}})}) {
        backend->reply("GET", QStringLiteral("/routing/user/ann"), 200, bad);
        failureOf<FormatError>(api->getUserIdByUsername(QStringLiteral("ann")));
    }
}

TEST_F(UserOperationsTest, ListReplies)
{
    const json a = userJson(1), b = userJson(2);
    struct Case {
        json reply;
        // Each case pairs a reply body with either the expected list length or nullopt, meaning a
        // FormatError.
        std::optional<int> count; // absent: the call fails with a format error
    };
    // A null or missing "data" reads as an empty list. A non-object element, an object lacking
    // user fields, a bare top-level array or a null body fail.
    const Case cases[] = {
        {{{"data", {a, b}}}, 2},
        {{{"data", nullptr}}, 0},
        {json::object(), 0},
        {{{"data", {a, 5}}}, std::nullopt},
        {{{"data", {{"id", 1}}}}, std::nullopt},
        {json::array({a}), std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply.dump());
        backend->reply("GET", QStringLiteral("/users/me/blocks"), 200, c.reply);
        // The search endpoint gets the same reply, but only listBlockedUsers is called in this
        // loop.
        backend->reply("GET", QStringLiteral("/users/search"), 200, c.reply);
        if (c.count) {
            const QList<User> blocked = wait(api->listBlockedUsers());
            ASSERT_EQ(blocked.size(), *c.count);
            if (*c.count) {
                // The second entry is userJson(2), and its email shows the whole user was read.
                EXPECT_EQ(blocked.at(1).email, QStringLiteral("user2@example.com"));
            }
        } else {
            failureOf<FormatError>(api->listBlockedUsers());
        }
    }

    // Lists of plain objects are handed on as received; only their element kind is checked.
    const json found = {{{"id", 3}, {"username", "ann"}, {"name", nullptr}, {"extra", {1, 2}}}};
    // Search results come back equal to what was sent, null and extra fields included. A string
    // among them fails the whole call.
    backend->reply("GET", QStringLiteral("/users/search"), 200, {{"data", found}});
    EXPECT_EQ(wait(api->searchUsers(QStringLiteral("an"))), found);
    backend->reply("GET", QStringLiteral("/users/search"), 200, {{"data", {found[0], "x"}}});
    failureOf<FormatError>(api->searchUsers(QStringLiteral("an")));

    backend->reply("GET", QStringLiteral("/users/9/chats"), 200, {{"data", {chatJson(4)}}});
    EXPECT_EQ(wait(api->getUserPublicChats(9)).at(0).id, 4);
    backend->reply("GET", QStringLiteral("/users/9/points"), 200, {{"data", {pointJson(8)}}});
    EXPECT_EQ(wait(api->getPointsByUserId(9)).at(0).id, 8);
    // The public chats and a user's points are read into typed objects. One incomplete point fails
    // the whole list.
    backend->reply("GET", QStringLiteral("/users/9/points"), 200, {{"data", {pointJson(8), {{"id", 9}}}}});
    failureOf<FormatError>(api->getPointsByUserId(9));
}

TEST_F(UserOperationsTest, ReputationReplies)
{
    const json payload = {{"global_score", 120}, {"history", {{{"date", "2030-01-01"}, {"score", 110}}}}};
    // User reputation is returned as the raw "data" object and fails when that wrapper is missing.
    backend->reply("GET", QStringLiteral("/users/9/reputation"), 200, {{"data", payload}});
    EXPECT_EQ(wait(api->getUserReputation(QStringLiteral("9"))), payload);
    backend->reply("GET", QStringLiteral("/users/9/reputation"), 200, payload);
    failureOf<FormatError>(api->getUserReputation(QStringLiteral("9")));

    // A fractional chat score is truncated, so 41.9 gives 41, and -2 is kept. A missing wrapper, a
    // missing score or a string score fail.
    const std::pair<json, std::optional<qint64>> scores[] = {
        {{{"data", {{"score", 41.9}}}}, 41},
        {{{"data", {{"score", -2}}}}, -2},
        {{{"score", 41}}, std::nullopt},
        {{{"data", json::object()}}, std::nullopt},
        {{{"data", {{"score", "41"}}}}, std::nullopt},
    };
    for (const auto &[reply, score] : scores) {
        backend->reply("GET", QStringLiteral("/chats/7/reputation/9"), 200, reply);
        if (score)
            EXPECT_EQ(wait(api->getChatReputation(QStringLiteral("7"), QStringLiteral("9"))), *score) << reply.dump();
        else
            failureOf<FormatError>(api->getChatReputation(QStringLiteral("7"), QStringLiteral("9")));
    }
}

TEST_F(UserOperationsTest, UsernameChangeReadsUserAndTurnsRefusalTextIntoApiError)
{
    // The update reply wraps the user in "data", while the restore reply is the bare user.
    backend->reply("PUT", QStringLiteral("/users/me/username"), 200, {{"data", userJson(5)}});
    EXPECT_EQ(wait(api->updateMyUsername(QStringLiteral("user5"))).username, QStringLiteral("user5"));
    backend->reply("POST", QStringLiteral("/users/me/username/restore"), 200, userJson(6));
    EXPECT_EQ(wait(api->restoreMyUsername(QStringLiteral("user6"))).id, 6);

    // A refusal whose body has an "error" string becomes an ApiError carrying that text, whatever
    // the status.
    backend->reply("PUT", QStringLiteral("/users/me/username"), 409, {{"error", "Username is taken"}});
    EXPECT_EQ(failureOf<ApiError>(api->updateMyUsername(QStringLiteral("x"))).message(), QStringLiteral("Username is taken"));
    backend->reply("POST", QStringLiteral("/users/me/username/restore"), 400, {{"error", "Cooldown"}});
    EXPECT_EQ(failureOf<ApiError>(api->restoreMyUsername(QStringLiteral("x"))).message(), QStringLiteral("Cooldown"));

    // Bodies with no "error" string (a "message" key, a null error, a bare string, or null) stay
    // HttpErrors and keep the status and body unchanged.
    for (const json &body : {json({{"message", "taken"}}), json({{"error", nullptr}}), json("taken"), json()}) {
        backend->reply("PUT", QStringLiteral("/users/me/username"), 409, body);
        const HttpError error = failureOf<HttpError>(api->updateMyUsername(QStringLiteral("x")));
        EXPECT_EQ(error.statusCode(), 409);
        EXPECT_EQ(error.body(), body);
    }
    // A reply that is no user is a format error, not a refusal.
    backend->reply("PUT", QStringLiteral("/users/me/username"), 200, {{"data", {{"id", 5}}}});
    // A 200 reply holding only an id is not a user and fails with FormatError.
    failureOf<FormatError>(api->updateMyUsername(QStringLiteral("x")));
}
