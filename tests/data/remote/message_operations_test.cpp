// The message operations against the fake backend: what goes over the wire and how each reply is read.

#include "operations_test_support.h"

using namespace moxil;
using namespace moxil::test;
using nlohmann::json;

namespace {

// Gets the fake backend, the HttpClient and the ApiDataSource under test from OperationsTest, so
// every test here talks to the backend through `api`.
class MessageOperationsTest : public OperationsTest {};

// Builds a message the way the client would send one: local id "local-1", content "Hello" and
// status sending. The chat key is left as given, so the caller picks the route with a key like "7"
// or a name like "cafe".
Message outgoing(const QString &chatKey)
{
    Message message = Message::fromJson(messageJson("local-1", chatKey.toStdString()));
    message.content = QStringLiteral("Hello");
    message.status = MessageStatus::sending;
    return message;
}

} // namespace

// The keys "7" and "007" take the /messages routes by id, and "007" is sent as written. "cafe"
// goes through /routing/chat/cafe instead. Clearing is the one call that keeps
// /messages/chat/<key> for a name as well.
TEST_F(MessageOperationsTest, WireForms)
{
    // sendMessage reads the stored message from "data", so both send cases need this wrapped
    // reply.
    const json sent = {{"data", messageJson("m-1")}};
    Message byId = outgoing(QStringLiteral("7"));
    // The full send body, with its keys in the order the client must write them: the local id, a
    // text type, is_pinned false and a null expires_at. sent_at comes from the message's own
    // toJson, so the time format is not written out twice.
    const nlohmann::ordered_json byIdBody =
        ordered({{"id", "local-1"}, {"chat_id", "7"}, {"sender_id", 1}, {"content", "Hello"}, {"type", "text"},
                 {"is_pinned", false}, {"sent_at", byId.toJson()["sent_at"]}, {"expires_at", nullptr}});
    // A send keyed by name posts the same body to the routing path, so only chat_id differs.
    nlohmann::ordered_json byNameBody = byIdBody;
    byNameBody["chat_id"] = "cafe";

    // Removing a reaction puts the emoji into the path percent-encoded, while adding one sends it
    // raw in the body. Cases without a reply get the default empty object.
    runWireTable({
        {"page by id", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getMessagesForChat("007", 50, 100); },
         {"GET", "/messages/chat/007", {{"limit", "50"}, {"offset", "100"}}}, json::array()},
        {"page by name", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getMessagesForChat("cafe", 20, 0); },
         {"GET", "/routing/chat/cafe/messages", {{"limit", "20"}, {"offset", "0"}}}, json::array()},
        {"send by id", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.sendMessage(outgoing("7")); },
         {"POST", "/messages", {}, byIdBody}, sent},
        {"send by name", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.sendMessage(outgoing("cafe")); },
         {"POST", "/routing/chat/cafe/messages", {}, byNameBody}, sent},
        {"context", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getMessageContext("m-1", "cafe"); },
         {"GET", "/messages/m-1/context", {{"chat", "cafe"}}}, {{"data", {{"offset", 12}}}}},
        {"add reaction", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.addReaction("m-1", "👍"); },
         {"POST", "/messages/m-1/reactions", {}, ordered({{"emoji", "👍"}})}},
        {"remove reaction", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.removeReaction("m-1", "👍"); },
         {"DELETE", "/messages/m-1/reactions/%F0%9F%91%8D"}},
        {"delete", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.deleteMessage("m-1"); },
         {"DELETE", "/messages/m-1"}},
        {"report", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.reportMessage("m-1", "spam"); },
         {"POST", "/messages/m-1/report", {}, ordered({{"reason", "spam"}})}},
        {"pin", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.pinMessage("m-1", true); },
         {"POST", "/messages/m-1/pin", {}, ordered({{"is_pinned", true}})}},
        {"unpin", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.pinMessage("m-1", false); },
         {"POST", "/messages/m-1/pin", {}, ordered({{"is_pinned", false}})}},
        {"clear by id", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.clearChatMessages("7"); },
         {"DELETE", "/messages/chat/7"}},
        {"clear by name, no routing", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.clearChatMessages("cafe"); },
         {"DELETE", "/messages/chat/cafe"}},
        {"envelope ack", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.ackEncryptedEnvelope(31); },
         {"DELETE", "/messages/encrypted/envelopes/31"}},
    });
}

// An emoji built from several code points, and a slash, must each reach the server as one path
// segment. Each is percent-encoded whole, so "a/b" becomes a%2Fb and adds no level to the path.
TEST_F(MessageOperationsTest, ReactionEmojiTravelsWholeInOneSegment)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("🇷🇺"), QStringLiteral("%F0%9F%87%B7%F0%9F%87%BA")},
        {QStringLiteral("👍🏽"), QStringLiteral("%F0%9F%91%8D%F0%9F%8F%BD")},
        {QStringLiteral("❤️"), QStringLiteral("%E2%9D%A4%EF%B8%8F")},
        {QStringLiteral("a/b"), QStringLiteral("a%2Fb")},
    };
    for (const auto &[emoji, encoded] : cases) {
        const QString path = QStringLiteral("/messages/m-1/reactions/") + encoded;
        backend->reply("DELETE", path, Reply::empty(204));
        wait(api->removeReaction(QStringLiteral("m-1"), emoji));
        EXPECT_EQ(backend->lastRequest().path, path);
        // Checks the table itself: each expected segment decodes back to its emoji, so a mistyped
        // expectation cannot pass.
        EXPECT_EQ(QUrl::fromPercentEncoding(encoded.toLatin1()), emoji);
    }
}

// A page may come as a bare array or wrapped in "data", and the order is kept either way. An empty
// array gives an empty list. Null or missing data, a null body, a non-object element, or an
// element with only chat_id fails the whole page with FormatError.
TEST_F(MessageOperationsTest, PageReplies)
{
    const json a = messageJson("a"), b = messageJson("b");
    struct Case {
        json reply;
        std::optional<QStringList> ids; // absent: a format error
    };
    const Case cases[] = {
        {json::array({b, a}), QStringList{QStringLiteral("b"), QStringLiteral("a")}},
        {{{"data", {a, b}}}, QStringList{QStringLiteral("a"), QStringLiteral("b")}},
        {{{"data", json::array()}}, QStringList{}},
        {{{"data", nullptr}}, std::nullopt},
        {json::object(), std::nullopt},
        {nullptr, std::nullopt},
        {{{"data", {a, "b"}}}, std::nullopt},
        {json::array({a, 5}), std::nullopt},
        {{{"data", {a, {{"chat_id", "7"}}}}}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply.dump());
        backend->reply("GET", QStringLiteral("/messages/chat/7"), 200, c.reply);
        if (!c.ids) {
            failureOf<FormatError>(api->getMessagesForChat(QStringLiteral("7"), 20, 0));
            continue;
        }
        QStringList ids;
        for (const Message &message : wait(api->getMessagesForChat(QStringLiteral("7"), 20, 0)))
            ids.append(message.id);
        EXPECT_EQ(ids, *c.ids);
    }
}

// The stored copy comes from "data": its server id m-9 and status sent replace the local id and
// the sending status.
TEST_F(MessageOperationsTest, SendReadsTheServerCopyFromData)
{
    backend->reply("POST", QStringLiteral("/messages"), 201, {{"data", messageJson("m-9")}});
    const Message stored = wait(api->sendMessage(outgoing(QStringLiteral("7"))));
    EXPECT_EQ(stored.id, QStringLiteral("m-9"));
    EXPECT_EQ(stored.status, MessageStatus::sent);

    // No fallback to the body: a stored message without "data" is still a failure.
    for (const json &reply : {json(messageJson("m-9")), json({{"data", nullptr}}), json({{"data", "m-9"}})}) {
        // A bare message, null data and a string in data all fail alike.
        backend->reply("POST", QStringLiteral("/messages"), 201, reply);
        failureOf<FormatError>(api->sendMessage(outgoing(QStringLiteral("7"))));
    }
    // A send by name that is refused with 403 fails as HttpError, not FormatError, and keeps both
    // the status and the parsed error body.
    backend->reply("POST", QStringLiteral("/routing/chat/cafe/messages"), 403, {{"error", "muted"}});
    const HttpError refused = failureOf<HttpError>(api->sendMessage(outgoing(QStringLiteral("cafe"))));
    EXPECT_EQ(refused.statusCode(), 403);
    EXPECT_EQ(refused.body(), json({{"error", "muted"}}));
}

// The offset is read from data.offset, and 12.0 is taken as the integer 12. A missing offset, an
// offset at the top level, or one sent as the string "7" fails with FormatError.
TEST_F(MessageOperationsTest, ContextOffset)
{
    const std::pair<json, std::optional<qint64>> cases[] = {
        {{{"data", {{"offset", 12.0}}}}, 12},
        {{{"data", {{"offset", 7}}}}, 7},
        {{{"data", json::object()}}, std::nullopt},
        {{{"offset", 7}}, std::nullopt},
        {{{"data", {{"offset", "7"}}}}, std::nullopt},
    };
    for (const auto &[reply, offset] : cases) {
        backend->reply("GET", QStringLiteral("/messages/m-1/context"), 200, reply);
        if (offset)
            EXPECT_EQ(wait(api->getMessageContext(QStringLiteral("m-1"), QStringLiteral("7"))), *offset);
        else
            failureOf<FormatError>(api->getMessageContext(QStringLiteral("m-1"), QStringLiteral("7")));
    }
}
