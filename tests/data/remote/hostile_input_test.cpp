// The REST client against hostile input over loopback: dot path segments, replies nested absurdly deep,
// damaged text inside a page, and replies larger than the client accepts.

#include "fixed_answer_server.h"
#include "operations_test_support.h"

#include "data/datasources/remote/reply_body.h"

using namespace moxil;
using namespace moxil::test;
using nlohmann::json;

namespace {

// Adds a URL helper for tests that call the HTTP client directly rather than going through an
// ApiDataSource operation.
class HostileInputTest : public OperationsTest {
protected:
    // Appends `path` to the backend's base URL as plain text, so every path passed here starts
    // with "/".
    QUrl at(const QString &path) const { return QUrl(backend->baseUrl() + path); }
};

// `depth` lists nested inside one another, the innermost holding 1.
QByteArray nestedLists(int depth)
{
    // For depth 3 this gives "[[[1]]]", which depthOf counts as 3.
    return QByteArray(depth, '[') + "1" + QByteArray(depth, ']');
}

// `depth` objects nested under "a".
QByteArray nestedObjects(int depth)
{
    // Each level adds the five bytes of `{"a":` and one closing brace, and there is one more byte
    // for the "1". The reserve of depth * 6 + 1 is therefore the exact final size. For depth 2
    // that is 13 bytes: {"a":{"a":1}}.
    QByteArray bytes;
    bytes.reserve(depth * 6 + 1);
    for (int i = 0; i < depth; ++i)
        bytes += "{\"a\":";
    return bytes + "1" + QByteArray(depth, '}');
}

// How many containers of `value` are nested inside one another along its first elements.
int depthOf(const json &value)
{
    // Follows the first element, or for an object the first value, down through containers. An
    // empty container or a scalar ends the walk and is not counted, so [[1]] gives 2 and [[]]
    // gives 1.
    int depth = 0;
    const json *at = &value;
    while (at->is_structured() && !at->empty()) {
        ++depth;
        at = &*at->begin();
    }
    return depth;
}

} // namespace

// A "." or ".." segment, also percent-encoded, is refused before anything is sent; Qt would fold it into the
// path and hit another endpoint (DELETE /api/leave, DELETE /api/messages/{id}).
TEST_F(HostileInputTest, DotSegmentsAreRefusedBeforeAnyRequest)
{
    using Call = std::function<QCoro::Task<void>(ApiDataSource &)>;
    // Each case puts a dot segment into one path argument of an operation. The forms are plain,
    // percent-encoded in upper or lower case, half-encoded ".%2e", and doubly encoded "%252e".
    const std::vector<std::pair<const char *, Call>> cases = {
        { "leave ..", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.leaveChat(".."); } },
        { "leave .", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.leaveChat("."); } },
        { "leave %2E%2E", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.leaveChat("%2E%2E"); } },
        { "leave .%2e", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.leaveChat(".%2e"); } },
        { "leave %252e", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.leaveChat("%252e"); } },
        { "remove reaction ..", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.removeReaction("m-1", ".."); } },
        { "remove reaction %2e",
            [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.removeReaction("m-1", "%2e"); } },
        { "delete message ..", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.deleteMessage(".."); } },
        { "chat by key ..", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getChatById(".."); } },
        { "chat by name .", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getChatByUsername("."); } },
        { "upgrade square", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.upgradeSquare("cafe", ".."); } },
        { "point ..", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.deletePoint(".."); } },
        { "resolve ..", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.resolveUsername(".."); } },
        { "reputation %2E", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getChatReputation("7", "%2E"); } },
    };
    // Each case starts from an empty request log, so the emptiness check below sees only that
    // call. failureOf fails the test unless the call throws a FormatError. The last request's path
    // is printed only when something did go out.
    for (const auto &[name, call] : cases) {
        SCOPED_TRACE(name);
        backend->clearRequests();
        const FormatError error = failureOf<FormatError>(call(*api));
        EXPECT_TRUE(error.message().contains(QStringLiteral("Invalid path segment"))) << error.what();
        EXPECT_TRUE(backend->requests().isEmpty()) << backend->lastRequest().path.toStdString();
    }
}

// Dots that are no dot segment stay plain names.
TEST_F(HostileInputTest, NamesWithDotsStillGoOut)
{
    // Each row pairs a call with the method and path the backend should record. "...", "a.b." and
    // "a.." are not "." or "..", so they go out unchanged.
    runWireTable({
        { "three dots", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.leaveChat("..."); },
            { "DELETE", "/chats/.../leave" } },
        { "dotted name", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.leaveChat("a.b."); },
            { "DELETE", "/chats/a.b./leave" } },
        { "trailing dots", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.removeReaction("m-1", "a.."); },
            { "DELETE", "/messages/m-1/reactions/a.." } },
    });
}

// A reply nested exactly maxNestingDepth levels deep parses and keeps its full depth. One level
// more fails as a FormatError whose message names the limit. The 70,000-level cases, including one
// that is never closed, must fail the same way.
TEST_F(HostileInputTest, NestingBeyondTheLimitFailsAsFormatError)
{
    const int limit = replybody::maxNestingDepth;
    struct Case {
        const char *name;
        QByteArray body;
        bool accepted;
    };
    const Case cases[] = {
        { "lists at the limit", nestedLists(limit), true },
        { "objects at the limit", nestedObjects(limit), true },
        { "lists one deeper", nestedLists(limit + 1), false },
        { "objects one deeper", nestedObjects(limit + 1), false },
        { "70,000 lists", nestedLists(70000), false },
        { "70,000 objects", nestedObjects(70000), false },
        { "70,000 lists, unclosed", QByteArray(70000, '['), false },
    };
    // The same /deep route is registered again for each case, replacing the previous body.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        backend->reply("GET", QStringLiteral("/deep"), Reply::raw(200, c.body, "application/json"));
        if (c.accepted) {
            // nestedLists(limit) and nestedObjects(limit) both hold exactly `limit` containers
            // along their first elements, so depthOf must give back `limit` itself.
            EXPECT_EQ(depthOf(wait(http->send("GET", at(QStringLiteral("/deep")))).body), limit);
        } else {
            const FormatError error = failureOf<FormatError>(http->send("GET", at(QStringLiteral("/deep"))));
            // Checking for the number lets a change to maxNestingDepth keep this test valid.
            EXPECT_TRUE(error.message().contains(QString::number(limit))) << error.what();
        }
    }
}

// The deep reply reaches an operation whose reader copies the payload: it fails, it does not crash.
TEST_F(HostileInputTest, DeepPageFailsTheOperation)
{
    // The page's object and its "data" array add two levels above the 70,000 nested objects.
    const QByteArray body = "{\"data\":[" + nestedObjects(70000) + "]}";
    backend->reply("GET", QStringLiteral("/messages/chat/7"), Reply::raw(200, body, "application/json"));
    failureOf<FormatError>(api->getMessagesForChat("7", 50, 0));
    // Exactly one request reaches the backend: the format failure does not lead to a second
    // attempt.
    EXPECT_EQ(backend->requests().size(), 1);
}

// One damaged string is read with U+FFFD; the other messages of the page come through untouched.
TEST_F(HostileInputTest, DamagedTextSpoilsOnlyItsOwnString)
{
    // The one character every damaged piece is expected to become.
    const QString replacement(QChar(0xFFFD));
    struct Case {
        const char *name;
        QByteArray raw; // as it stands inside the JSON string
        QString read;
    };
    const Case cases[] = {
        { "lone high surrogate escape", "\\ud800", replacement },
        { "lone low surrogate escape", "\\uDC00", replacement },
        { "high surrogate escape before a plain one", "\\ud800\\u0041", replacement + QLatin1Char('A') },
        { "raw byte 0xFF", "\xff", replacement },
        { "cut-off sequence", "\xc3", replacement },
        { "both faults", "\xfe\\udfff", replacement + replacement },
        { "a proper pair stays", "\\ud83d\\ude00", QString::fromUtf8("\xf0\x9f\x98\x80") },
        { "an escaped backslash before u", "\\\\ud800", QStringLiteral("\\ud800") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The middle message gets a plain "@@" marker. The JSON is dumped first, and only then is
        // the marker replaced with the damaged bytes. This way the serializer never sees them, and
        // they reach the wire exactly as written.
        json bad = messageJson("m-2");
        bad["content"] = "@@";
        QByteArray page = QByteArray::fromStdString(
            json { { "data", json::array({ messageJson("m-1"), bad, messageJson("m-3") }) } }.dump());
        page.replace("@@", "bad " + c.raw + " text");
        backend->reply("GET", QStringLiteral("/messages/chat/7"), Reply::raw(200, page, "application/json"));

        // The neighbouring messages must keep their ids and their "hi <id>" content even though
        // the message between them is damaged.
        const QList<Message> messages = wait(api->getMessagesForChat("7", 50, 0));
        ASSERT_EQ(messages.size(), 3);
        EXPECT_EQ(messages[0].id, QStringLiteral("m-1"));
        EXPECT_EQ(messages[0].content, QStringLiteral("hi m-1"));
        EXPECT_EQ(messages[1].id, QStringLiteral("m-2"));
        EXPECT_EQ(messages[1].content, QStringLiteral("bad ") + c.read + QStringLiteral(" text"));
        EXPECT_EQ(messages[2].content, QStringLiteral("hi m-3"));
    }
}

// A body that is not JSON at all is still handed on as text, repaired or not.
TEST_F(HostileInputTest, TextThatIsNoJsonStaysText)
{
    EXPECT_EQ(HttpClient::decodeBody("not \\ud800 json"), json("not \\ud800 json"));
    // The stray 0xFF byte becomes the UTF-8 form of U+FFFD (EF BF BD) in the returned string.
    EXPECT_EQ(HttpClient::decodeBody("{\"a\": \"\xff\""), json("{\"a\": \"\xef\xbf\xbd\""));
}

// The cap holds whether the size is announced (Content-Length) or shows only while reading (a body that
// ends when the connection closes).
TEST_F(HostileInputTest, RepliesLargerThanTheCapFail)
{
    // The cap is made small, so an oversize body only needs to be a few kilobytes.
    const qint64 cap = 4096;
    http->setMaxReplyBytes(cap);
    // Makes a JSON string literal exactly `size` bytes long: two quotes around size - 2 x's. At
    // size 4096 that is 4094 x's, which is also the length of the decoded string.
    const auto body = [](qint64 size) {
        QByteArray bytes = "\"" + QByteArray(size - 2, 'x') + "\"";
        return bytes;
    };
    // The sizes are exactly at the cap, one byte over, and 200 times over.
    for (const qint64 size : { cap, cap + 1, cap * 200 }) {
        SCOPED_TRACE(size);
        const bool accepted = size <= cap;

        // The same body is served two ways. The fake backend serves the /big route, and
        // FixedAnswerServer sends it with no Content-Length and closes the connection, so the
        // client only learns the size while reading.
        backend->reply("GET", QStringLiteral("/big"), Reply::raw(200, body(size), "application/json"));
        FixedAnswerServer unannounced(
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n" + body(size));
        for (const QUrl &url : { at(QStringLiteral("/big")), unannounced.url() }) {
            SCOPED_TRACE(url.toString().toStdString());
            if (accepted) {
                // An accepted body decodes to a string of size - 2 characters.
                EXPECT_EQ(
                    wait(http->send("GET", url)).body.get_ref<const std::string &>().size(), std::size_t(size - 2));
            } else {
                const FormatError error = failureOf<FormatError>(http->send("GET", url));
                // The message names the configured cap, 4096, rather than the default.
                EXPECT_TRUE(error.message().contains(QStringLiteral("larger than 4096 bytes"))) << error.what();
            }
        }
    }
}

// The cap is read from the environment variable when a client is constructed. A numeric value is
// used as is, while a non-numeric value or an unset variable falls back to the default of at least
// 64 MiB. The variable is unset again so that later clients get the default.
TEST_F(HostileInputTest, CapComesFromTheEnvironmentOrTheDefault)
{
    qputenv(HttpClient::maxReplyBytesVariable, "12345");
    EXPECT_EQ(HttpClient().maxReplyBytes(), 12345);
    qputenv(HttpClient::maxReplyBytesVariable, "plenty");
    EXPECT_EQ(HttpClient().maxReplyBytes(), HttpClient::defaultMaxReplyBytes);
    qunsetenv(HttpClient::maxReplyBytesVariable);
    EXPECT_EQ(HttpClient().maxReplyBytes(), HttpClient::defaultMaxReplyBytes);
    EXPECT_GE(HttpClient::defaultMaxReplyBytes, qint64(64) * 1024 * 1024);
}
