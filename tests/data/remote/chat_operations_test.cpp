// The chat and territory operations against the fake backend: what goes over the wire and how each reply is
// read.

#include "operations_test_support.h"

using namespace moxil;
using namespace moxil::test;
using nlohmann::json;

namespace {

class ChatOperationsTest : public OperationsTest {};

using Call = std::function<QCoro::Task<void>(ApiDataSource &)>;

} // namespace

// Each row gives a label, the call, the expected method, path, query and body, and optionally the
// reply to serve. The table shows how keys choose a route. A key made only of digits such as "007"
// goes to /chats/<id>; anything else, including "-7" and "cafe", goes to /routing/chat/<key>.
// getChatByUsername always routes by name, even for "12".
TEST_F(ChatOperationsTest, WireForms)
{
    // Served to the operations that parse a chat out of the reply. The other rows need no specific
    // reply.
    const json chat = {{"data", chatJson(7)}};
    // Not every operation follows the id-or-name rule. leaveChat("cafe") still uses
    // /chats/cafe/leave, and upgradeSquare("7") still uses /routing/chat/7. A square id with a
    // space, such as "s 1", is encoded as "s%201". The coordinates 55.755 and 37.0 go out as the
    // query strings "55.755" and "37.0".
    runWireTable({
        {"user chats", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getUserChats(); }, {"GET", "/chats"}},
        {"chat by id", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getChatById("007"); },
         {"GET", "/chats/007"}, chat},
        {"chat by name", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getChatById("cafe"); },
         {"GET", "/routing/chat/cafe"}, chat},
        {"chat by username", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getChatByUsername("12"); },
         {"GET", "/routing/chat/12"}, chat},
        {"create", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.createChat("Cafe", "#FF0000", "☕", 55.0, 37.615); },
         {"POST", "/chats", {},
          ordered({{"name", "Cafe"}, {"description", nullptr}, {"color", "#FF0000"}, {"type", 0}, {"latitude", 55.0},
                   {"longitude", 37.615}, {"icon", "☕"}})},
         chat},
        {"direct chat", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.startDirectChat(9); },
         {"POST", "/chats/direct", {}, ordered({{"user_id", 9}})}, chat},
        {"join by id", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.joinChatAsMember("7"); },
         {"POST", "/chats/7/join"}},
        {"join by name", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.joinChatAsMember("-7"); },
         {"POST", "/routing/chat/-7/join"}},
        {"leave", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.leaveChat("cafe"); },
         {"DELETE", "/chats/cafe/leave"}},
        {"member settings", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.updateChatMemberSettings("7", false); },
         {"PUT", "/chats/7/member-settings", {}, ordered({{"notifications_enabled", false}})}},
        {"profile",
         [](ApiDataSource &a) -> QCoro::Task<void> {
             // Arguments map in order to name, description, color, icon, background, allow_points,
             // allow_messages, point_creation_fee and autoban_enabled. An empty description is
             // sent as "".
             co_await a.updateChatProfile("7", "Cafe", "", "#00FF00", "🍕", 3, false, true, 25, true);
         },
         {"PUT", "/chats/7", {},
          ordered({{"name", "Cafe"}, {"description", ""}, {"color", "#00FF00"}, {"icon", "🍕"}, {"background", 3},
                   {"allow_points", false}, {"allow_messages", true}, {"point_creation_fee", 25},
                   {"autoban_enabled", true}})},
         chat},
        {"profile without icon",
         [](ApiDataSource &a) -> QCoro::Task<void> {
             // With no icon, the "icon" key is left out of the body entirely. createChat, by
             // contrast, sends a missing description as null.
             co_await a.updateChatProfile("7", "Cafe", "Coffee", "#00FF00", std::nullopt, 0, true, false, 0, false);
         },
         {"PUT", "/chats/7", {},
          ordered({{"name", "Cafe"}, {"description", "Coffee"}, {"color", "#00FF00"}, {"background", 0},
                   {"allow_points", true}, {"allow_messages", false}, {"point_creation_fee", 0},
                   {"autoban_enabled", false}})},
         chat},
        {"message lifetime", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.updateChatTTL(7, 14); },
         {"PATCH", "/chats/7/ttl", {}, ordered({{"days", 14}})}},
        {"username history", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getChatUsernameHistory("7"); },
         {"GET", "/chats/7/username-history"}},
        {"username", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.updateChatUsername("7", "cafe"); },
         {"PUT", "/chats/7/username", {}, ordered({{"username", "cafe"}})}, chat},
        {"username restore", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.restoreChatUsername("7", "old"); },
         {"POST", "/chats/7/username/restore", {}, ordered({{"username", "old"}})}, chat},
        {"members", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getChatMembers("7"); },
         {"GET", "/chats/7/members"}, {{"data", json::array()}}},
        {"member rights",
         [](ApiDataSource &a) -> QCoro::Task<void> {
             // The seven flags after the role map in order to the seven can_* keys of the body.
             co_await a.updateChatMember("7", 9, "moderator", true, false, true, false, true, false, true);
         },
         {"PUT", "/chats/7/members/9", {},
          ordered({{"role", "moderator"}, {"can_delete_messages", true}, {"can_pin_messages", false},
                   {"can_manage_roles", true}, {"can_create_map_points", false}, {"can_block_users", true},
                   {"can_remove_users", false}, {"can_manage_banned", true}})}},
        {"bans", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getChatBans("7"); },
         {"GET", "/chats/7/bans"}, {{"data", json::array()}}},
        {"permanent ban", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.banChatMember("7", 9, true); },
         {"POST", "/chats/7/members/9/ban", {}, ordered({{"is_permanent", true}})}},
        {"temporary ban with reason",
         [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.banChatMember("7", 9, false, "spam", 24); },
         {"POST", "/chats/7/members/9/ban", {},
          ordered({{"is_permanent", false}, {"reason", "spam"}, {"duration_hours", 24}})}},
        {"unban", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.unbanChatMember("7", 9); },
         {"DELETE", "/chats/7/members/9/ban"}},
        {"delete user messages", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.deleteUserMessages("7", 9); },
         {"DELETE", "/chats/7/members/9/messages"}},
        {"leaderboard", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getChatLeaderboard("7"); },
         {"GET", "/chats/7/leaderboard"}},
        {"referral invite", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.createReferralInvite("7"); },
         {"POST", "/chats/7/referral-invite"}, {{"data", {{"token", "abc"}}}}},
        {"approve report", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.approveReport("7", "r-1", true); },
         {"POST", "/chats/7/reports/r-1/approve", {}, ordered({{"ban", true}})}},
        {"square availability",
         [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.checkSquareAvailability(55.755, 37.0); },
         {"GET", "/chats/squares/check", {{"lat", "55.755"}, {"lng", "37.0"}}}, {{"data", {{"squares", json::array()}}}}},
        {"territory by id", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getTerritoryData("7"); },
         {"GET", "/chats/7/territory"}},
        {"territory by name", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getTerritoryData("cafe"); },
         {"GET", "/routing/chat/cafe/territory"}},
        {"add square by id", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.addSquare("7", 55.755, 37.615); },
         {"POST", "/chats/7/squares", {}, ordered({{"latitude", 55.755}, {"longitude", 37.615}})}},
        {"add square by name", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.addSquare("cafe", 1.0, 2.0); },
         {"POST", "/routing/chat/cafe/squares", {}, ordered({{"latitude", 1.0}, {"longitude", 2.0}})}},
        {"attack by id", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.attackSquare("7", "s-1"); },
         {"POST", "/chats/7/squares/s-1/attack"}},
        {"attack by name", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.attackSquare("cafe", "s-1"); },
         {"POST", "/routing/chat/cafe/squares/s-1/attack"}},
        {"upgrade by id", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.upgradeSquare("7", "s-1"); },
         {"PUT", "/routing/chat/7/squares/s-1/upgrade"}},
        {"upgrade by name", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.upgradeSquare("cafe", "s 1"); },
         {"PUT", "/routing/chat/cafe/squares/s%201/upgrade"}},
    });
}

// Keys from outside input never reach another endpoint.
TEST_F(ChatOperationsTest, KeysArePercentEncoded)
{
    // A key containing "/" and ".." is percent-encoded into a single path segment, so it cannot
    // climb to another endpoint.
    backend->reply("DELETE", QStringLiteral("/chats/a%2F..%2Fadmin/leave"), Reply::empty(204));
    wait(api->leaveChat(QStringLiteral("a/../admin")));
    EXPECT_EQ(backend->lastRequest().path, QStringLiteral("/chats/a%2F..%2Fadmin/leave"));

    // "é" is sent as its UTF-8 bytes (%C3%A9), and "?" and "=" are encoded too. The text therefore
    // stays in the path and never becomes a query.
    backend->reply("GET", QStringLiteral("/routing/chat/caf%C3%A9%3Fx%3D1"), 200, chatJson(7));
    wait(api->getChatByUsername(QStringLiteral("café?x=1")));
    EXPECT_EQ(backend->lastRequest().path, QStringLiteral("/routing/chat/caf%C3%A9%3Fx%3D1"));
    EXPECT_TRUE(backend->lastRequest().rawQuery.isEmpty());
}

TEST_F(ChatOperationsTest, ChatWithActions)
{
    // Actions sent together with the chat. The guest flag in each case below says whether the
    // result falls back to ChatActions::guest() instead.
    const json actions = {{"role", "admin"}, {"can_write", true}, {"can_join", false}, {"can_pin_messages", true}};
    struct Case {
        const char *name;
        json reply;
        bool guest;
    };
    // Actions count only when they appear beside a chat, inside "data" or at the top level. A chat
    // given directly, or actions that are null, give guest actions. A null "chat" key means the
    // payload is itself the chat.
    const Case cases[] = {
        {"chat and actions in data", {{"data", {{"chat", chatJson(7)}, {"actions", actions}}}}, false},
        {"chat itself in data", {{"data", chatJson(7)}}, true},
        {"chat itself as the body", chatJson(7), true},
        {"chat null, the payload is the chat", {{"data", with(chatJson(7), "chat", nullptr)}}, true},
        {"actions null", {{"chat", chatJson(7)}, {"actions", nullptr}}, true},
        {"actions without data", {{"chat", chatJson(7)}, {"actions", actions}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        backend->reply("GET", QStringLiteral("/chats/7"), 200, c.reply);
        backend->reply("GET", QStringLiteral("/routing/chat/cafe"), 200, c.reply);
        // The id route and the username route must read each reply the same way.
        for (const ChatWithActions &result : {wait(api->getChatById(QStringLiteral("7"))),
                                              wait(api->getChatByUsername(QStringLiteral("cafe")))}) {
            EXPECT_EQ(result.chat.id, 7);
            EXPECT_EQ(result.chat.name, QStringLiteral("Chat 7"));
            EXPECT_EQ(result.actions, c.guest ? ChatActions::guest() : ChatActions::fromJson(actions));
        }
    }
    EXPECT_EQ(ChatActions::guest().role, QStringLiteral("guest"));

    // In order: chat as a string, actions as a string, a chat without its fields, "data" as a
    // number, a top-level array, and a null body. Each must be a FormatError.
    const json bad[] = {{{"data", {{"chat", "7"}}}}, {{"data", {{"chat", chatJson(7)}, {"actions", "admin"}}}},
                        {{"data", {{"chat", {{"id", 7}}}}}}, {{"data", 7}}, json::array({chatJson(7)}), nullptr};
    for (const json &reply : bad) {
        backend->reply("GET", QStringLiteral("/chats/7"), 200, reply);
        failureOf<FormatError>(api->getChatById(QStringLiteral("7")));
    }
}

TEST_F(ChatOperationsTest, ChatReplies)
{
    // list-when-present for the user's chats (an empty body: see the map replies)
    const std::pair<Reply, std::optional<int>> lists[] = {
        {Reply::json(200, {{"data", {chatJson(1), chatJson(2)}}}), 2},
        {Reply::json(200, {{"data", nullptr}}), 0},
        {Reply::json(200, json::object()), 0},
        {Reply::json(200, {{"data", {chatJson(1), "2"}}}), std::nullopt},
        {Reply::json(200, {{"data", chatJson(1)}}), std::nullopt},
        {Reply::json(200, json::array({chatJson(1)})), std::nullopt},
    };
    for (const auto &[reply, count] : lists) {
        SCOPED_TRACE(reply.body.toStdString());
        backend->reply("GET", QStringLiteral("/chats"), reply);
        if (count)
            EXPECT_EQ(wait(api->getUserChats()).size(), *count);
        else
            failureOf<FormatError>(api->getUserChats());
    }

    // payload-or-body for the chat replies
    backend->reply("POST", QStringLiteral("/chats"), 200, chatJson(11));
    // A chat given directly as the body is accepted by createChat.
    EXPECT_EQ(wait(api->createChat("N", "#000000", "chat", 1, 2)).id, 11);
    backend->reply("POST", QStringLiteral("/chats/direct"), 200, {{"data", with(chatJson(12), "type", 4)}});
    const Chat direct = wait(api->startDirectChat(9));
    EXPECT_EQ(direct.id, 12);
    // The type 4 in the reply is read back as Chat::directType.
    EXPECT_EQ(direct.type, Chat::directType);
    // A "data" that is a string, or a body that is an array, is refused rather than read as an
    // empty chat.
    backend->reply("POST", QStringLiteral("/chats"), 200, {{"data", "created"}});
    failureOf<FormatError>(api->createChat("N", "#000000", "chat", 1, 2));
    backend->reply("PUT", QStringLiteral("/chats/7"), 200, json::array());
    failureOf<FormatError>(api->updateChatProfile("7", "N", "", "#000000", std::nullopt, 0, true, true, 0, false));

    const json joined = {{"status", "joined"}, {"role", "member"}};
    // Joining returns the payload as JSON, whether it is wrapped in "data" or given as the body
    // itself.
    backend->reply("POST", QStringLiteral("/chats/7/join"), 200, {{"data", joined}});
    EXPECT_EQ(wait(api->joinChatAsMember(QStringLiteral("7"))), joined);
    backend->reply("POST", QStringLiteral("/chats/7/join"), 200, joined);
    EXPECT_EQ(wait(api->joinChatAsMember(QStringLiteral("7"))), joined);

    backend->reply("POST", QStringLiteral("/chats/7/referral-invite"), 200, {{"data", {{"token", "t-1"}}}});
    EXPECT_EQ(wait(api->createReferralInvite(QStringLiteral("7"))), json({{"token", "t-1"}}));
    // The referral invite accepts only the "data" form. The same object as the bare body is
    // refused.
    backend->reply("POST", QStringLiteral("/chats/7/referral-invite"), 200, {{"token", "t-1"}});
    failureOf<FormatError>(api->createReferralInvite(QStringLiteral("7")));
}

TEST_F(ChatOperationsTest, MembersBansAndLeaderboard)
{
    backend->reply("GET", QStringLiteral("/chats/7/members"), 200, {{"data", {memberJson(9), memberJson(3)}}});
    const QList<ChatMember> members = wait(api->getChatMembers(QStringLiteral("7")));
    ASSERT_EQ(members.size(), 2);
    // Members keep the order the server sent. No sorting happens.
    EXPECT_EQ(members.at(0).userId, 9); // the server's order
    EXPECT_EQ(members.at(1).userId, 3);

    const json ban = {{"user_id", 9}, {"reason", "spam"}, {"banned_user", {{"name", "Bob"}}}};
    backend->reply("GET", QStringLiteral("/chats/7/bans"), 200, {{"data", {ban}}});
    // Bans are handed back as the raw JSON list, extra fields included.
    EXPECT_EQ(wait(api->getChatBans(QStringLiteral("7"))), json::array({ban}));

    // list-required for members and bans, list-if-list for the leaderboard
    const json entry = {{"user_id", 9}, {"score", 50}};
    struct Case {
        json reply;
        bool listsRead;
        json leaderboard;
    };
    // Members and bans require a list under "data"; null, missing, object and string all fail. The
    // leaderboard reads those same replies as an empty list and fails only when handed a list with
    // a bad element.
    const Case cases[] = {
        {{{"data", nullptr}}, false, json::array()},
        {json::object(), false, json::array()},
        {{{"data", {{"user_id", 9}}}}, false, json::array()},
        {{{"data", "none"}}, false, json::array()},
        {{{"data", {entry}}}, true, json::array({entry})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply.dump());
        backend->reply("GET", QStringLiteral("/chats/7/members"), 200, c.reply);
        backend->reply("GET", QStringLiteral("/chats/7/bans"), 200, c.reply);
        backend->reply("GET", QStringLiteral("/chats/7/leaderboard"), 200, c.reply);
        EXPECT_EQ(wait(api->getChatLeaderboard(QStringLiteral("7"))), c.leaderboard);
        if (c.listsRead) {
            EXPECT_EQ(wait(api->getChatBans(QStringLiteral("7"))).size(), 1u);
        } else {
            failureOf<FormatError>(api->getChatMembers(QStringLiteral("7")));
            failureOf<FormatError>(api->getChatBans(QStringLiteral("7")));
        }
    }
    // A non-object element inside the list, or a top-level array with no "data", is a FormatError
    // even for the leaderboard.
    for (const json &reply : {json({{"data", {entry, 1}}}), json::array({entry})}) {
        backend->reply("GET", QStringLiteral("/chats/7/leaderboard"), 200, reply);
        failureOf<FormatError>(api->getChatLeaderboard(QStringLiteral("7")));
    }
    // One null element is enough to fail the whole member list.
    backend->reply("GET", QStringLiteral("/chats/7/members"), 200, {{"data", {memberJson(9), nullptr}}});
    failureOf<FormatError>(api->getChatMembers(QStringLiteral("7")));
}

TEST_F(ChatOperationsTest, SquareAvailability)
{
    // The expected shape is an object under "data" that holds a "squares" list. The whole "data"
    // object is returned.
    const json squares = {{"squares", {{{"lat", 55.755}, {"lng", 37.615}, {"available", true}}}}};
    backend->reply("GET", QStringLiteral("/chats/squares/check"), 200, {{"data", squares}});
    EXPECT_EQ(wait(api->checkSquareAvailability(55.755, 37.615)), squares);

    // The bare object without "data", a null "data", an array under "data", a top-level array and
    // a null body all give the same MoxilError text.
    for (const json &reply : {json(squares), json({{"data", nullptr}}), json({{"data", json::array()}}), json::array(), json()}) {
        backend->reply("GET", QStringLiteral("/chats/squares/check"), 200, reply);
        const MoxilError error = failureOf<MoxilError>(api->checkSquareAvailability(1, 2));
        EXPECT_EQ(error.message(), QStringLiteral("Invalid response format")) << reply.dump();
    }
    // A non-2xx status is not a format problem. It passes through as the HTTP client's error.
    backend->reply("GET", QStringLiteral("/chats/squares/check"), 503, {{"error", "busy"}});
    EXPECT_EQ(failureOf<HttpError>(api->checkSquareAvailability(1, 2)).statusCode(), 503);
}

// The username and square operations turn the backend's "error" text into ApiError; a refusal without it,
// and every other operation's refusal, passes the HTTP client's error on.
TEST_F(ChatOperationsTest, RefusalTexts)
{
    struct Op {
        const char *name;
        QByteArray method;
        QString path;
        Call call;
    };
    // These five operations get the string-error treatment. Each row gives the route to fake and
    // the call to make.
    const Op withText[] = {
        {"username", "PUT", "/chats/7/username",
         [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.updateChatUsername("7", "x"); }},
        {"username restore", "POST", "/chats/7/username/restore",
         [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.restoreChatUsername("7", "x"); }},
        {"add square", "POST", "/chats/7/squares",
         [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.addSquare("7", 1, 2); }},
        {"attack", "POST", "/routing/chat/cafe/squares/s/attack",
         [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.attackSquare("cafe", "s"); }},
        {"upgrade", "PUT", "/routing/chat/7/squares/s/upgrade",
         [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.upgradeSquare("7", "s"); }},
    };
    for (const Op &op : withText) {
        SCOPED_TRACE(op.name);
        // A 402 with a string "error" becomes ApiError carrying exactly that text.
        backend->reply(op.method, op.path, 402, {{"error", "insufficient funds"}});
        EXPECT_EQ(failureOf<ApiError>(op.call(*api)).message(), QStringLiteral("insufficient funds"));
        // The same text under "message" instead of "error" is not converted. It stays an HttpError
        // with status and body intact.
        backend->reply(op.method, op.path, 402, {{"message", "insufficient funds"}});
        const HttpError error = failureOf<HttpError>(op.call(*api));
        EXPECT_EQ(error.statusCode(), 402);
        EXPECT_EQ(error.body(), json({{"message", "insufficient funds"}}));
        // An "error" that is not a string is a FormatError rather than either of the other two.
        backend->reply(op.method, op.path, 402, {{"error", 17}});
        failureOf<FormatError>(op.call(*api));
    }

    // Without the form, the text stays in the HTTP client's error for the caller to read.
    backend->reply("POST", QStringLiteral("/chats/7/join"), 403, {{"error", "banned"}});
    // Joining a chat does not convert the "error" text. The caller reads it from the body of the
    // HttpError.
    const HttpError join = failureOf<HttpError>(api->joinChatAsMember(QStringLiteral("7")));
    EXPECT_EQ(join.body(), json({{"error", "banned"}}));

    // The square operations hand the reply object on.
    const json result = {{"square", {{"level", 2}}}, {"balance", 10}};
    // Square operations return the payload object, whether it sits under "data" or is the body
    // itself.
    backend->reply("PUT", QStringLiteral("/routing/chat/7/squares/s/upgrade"), 200, {{"data", result}});
    EXPECT_EQ(wait(api->upgradeSquare(QStringLiteral("7"), QStringLiteral("s"))), result);
    backend->reply("POST", QStringLiteral("/chats/7/squares"), 200, result);
    EXPECT_EQ(wait(api->addSquare(QStringLiteral("7"), 1, 2)), result);
}
