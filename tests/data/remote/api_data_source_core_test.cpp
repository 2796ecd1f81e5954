// The parts every operation shares: the token test, the chat-key rule, path segments and query values.

#include "data/datasources/remote/api_data_source.h"

#include "support/backend_test.h"

#include <QCoroTask>

#include <QDateTime>

#include <gtest/gtest.h>

using namespace moxil;
using moxil::test::FakeBackend;
using nlohmann::json;

namespace {

// A fixed "now" keeps the token cases deterministic. _isValidToken takes it as its second
// argument.
constexpr qint64 now = 1'700'000'000;

// Encodes with the URL-safe alphabet, keeping or dropping trailing '=' padding as asked.
QString base64Url(const QByteArray &bytes, bool padded)
{
    QByteArray::Base64Options options = QByteArray::Base64UrlEncoding;
    if (!padded)
        options |= QByteArray::OmitTrailingEquals;
    return QString::fromLatin1(bytes.toBase64(options));
}

// Builds a three-part token around a raw payload, for payloads such as reals, strings or broken
// JSON. The first and last parts are fixed and never inspected by the check.
QString tokenWithPayload(const QByteArray &payload, bool padded = false)
{
    return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") + base64Url(payload, padded) + QStringLiteral(".c2ln");
}

} // namespace

TEST(ApiDataSourceTokenTest, Table)
{
    struct Case {
        const char *name;
        QString token;
        bool valid;
    };
    // From the table: exp must be an integer strictly greater than now, so exp == now is expired.
    // Missing or null exp, and an integer too large for 64 bits, count as valid. A real or string
    // exp is invalid even when its value is in the future. Exactly three parts are needed. Both
    // base64 alphabets, with or without padding, are accepted, and a payload that is not a JSON
    // object fails.
    const Case cases[] = {
        {"exp in the future", FakeBackend::makeJwt({{"exp", now + 1}}), true},
        {"exp equal to the current second", FakeBackend::makeJwt({{"exp", now}}), false},
        {"exp in the past", FakeBackend::makeJwt({{"exp", now - 60}}), false},
        {"no exp", FakeBackend::makeJwt({{"sub", 1}}), true},
        {"exp null", FakeBackend::makeJwt({{"exp", nullptr}}), true},
        {"exp as a real", tokenWithPayload(R"({"exp":1.7E9})"), false},
        {"exp as a real in the future", tokenWithPayload(R"({"exp":1800000000.0})"), false},
        {"exp as text", tokenWithPayload(R"({"exp":"1800000000"})"), false},
        {"exp beyond 64 bits", tokenWithPayload(R"({"exp":18446744073709551615})"), true},
        {"padded payload", tokenWithPayload(R"({"exp":1800000000})", true), true},
        {"standard alphabet", QStringLiteral("a.") + QString::fromLatin1(QByteArray(R"({"n":">>>?","exp":1800000000})").toBase64()) + QStringLiteral(".c"), true},
        {"URL-safe alphabet", tokenWithPayload(R"({"n":">>>?","exp":1800000000})"), true},
        {"latin-1 bytes in the payload", tokenWithPayload("{\"name\":\"\xe9\xff\",\"exp\":1800000000}"), true},
        {"two parts", QStringLiteral("a.") + base64Url(R"({"exp":1800000000})", false), false},
        {"four parts", tokenWithPayload(R"({"exp":1800000000})") + QStringLiteral(".x"), false},
        {"empty token", QString(), false},
        {"payload not base64", QStringLiteral("a.!!!!.c"), false},
        {"payload length 1 mod 4", QStringLiteral("a.abcde.c"), false},
        {"payload not JSON", tokenWithPayload("not json"), false},
        {"payload a list", tokenWithPayload("[1,2]"), false},
        {"payload a number", tokenWithPayload("1800000000"), false},
        {"non-ASCII in the payload part", QStringLiteral("a.\u00e9\u00e9\u00e9\u00e9.c"), false},
    };
    // The case name and token are printed on failure, since many tokens look alike.
    for (const Case &c : cases)
        EXPECT_EQ(ApiDataSource::_isValidToken(c.token, now), c.valid) << c.name << ": " << c.token.toStdString();
}

// The one-argument overload reads the system clock. The margins of +120 and -1 seconds keep the
// result stable if the second ticks during the test.
TEST(ApiDataSourceTokenTest, UsesTheCurrentClock)
{
    const qint64 current = QDateTime::currentSecsSinceEpoch();
    EXPECT_TRUE(ApiDataSource::_isValidToken(FakeBackend::makeJwt({{"exp", current + 120}})));
    EXPECT_FALSE(ApiDataSource::_isValidToken(FakeBackend::makeJwt({{"exp", current - 1}})));
}

// A key counts as an ID only if it is non-empty and made entirely of ASCII digits 0-9. Any length
// and leading zeros pass. Signs, spaces, newlines, a decimal point and non-ASCII digits do not.
TEST(ApiDataSourceChatKey, Rule)
{
    struct Case {
        QString key;
        bool id;
    };
    const Case cases[] = {
        {QStringLiteral("42"), true},
        {QStringLiteral("007"), true},
        {QStringLiteral("0"), true},
        {QStringLiteral("123456789012345678901234567890"), true},
        {QStringLiteral("-42"), false},
        {QStringLiteral("+42"), false},
        {QStringLiteral("42a"), false},
        {QStringLiteral("a42"), false},
        {QStringLiteral(" 42"), false},
        {QStringLiteral("42 "), false},
        {QStringLiteral("42\n"), false},
        {QStringLiteral("4.2"), false},
        {QString(), false},
        {QStringLiteral("general"), false},
        {QStringLiteral("\u0664\u0662"), false}, // Arabic-Indic digits are not ASCII digits
    };
    for (const Case &c : cases)
        EXPECT_EQ(ApiDataSource::isIdChatKey(c.key), c.id) << c.key.toStdString();
}

// ID keys build idPrefix + key + idSuffix. Any other key builds "/routing/chat/" + percent-encoded
// key + routingSuffix. For example, "general" with routing suffix "/messages" gives
// "/routing/chat/general/messages". An empty key is not an ID and yields "/routing/chat/" alone.
TEST(ApiDataSourceChatKey, Paths)
{
    struct Case {
        QString key;
        QString idPrefix, idSuffix, routingSuffix;
        QString expected;
    };
    // "007" passes through unchanged because ID keys are not re-encoded or normalized.
    const Case cases[] = {
        {QStringLiteral("007"), QStringLiteral("/chats/"), QString(), QString(), QStringLiteral("/chats/007")},
        {QStringLiteral("12"), QStringLiteral("/chats/"), QStringLiteral("/join"), QStringLiteral("/join"),
         QStringLiteral("/chats/12/join")},
        {QStringLiteral("12"), QStringLiteral("/messages/chat/"), QString(), QStringLiteral("/messages"),
         QStringLiteral("/messages/chat/12")},
        {QStringLiteral("general"), QStringLiteral("/messages/chat/"), QString(), QStringLiteral("/messages"),
         QStringLiteral("/routing/chat/general/messages")},
        {QString(), QStringLiteral("/chats/"), QString(), QString(), QStringLiteral("/routing/chat/")},
        {QStringLiteral("12\n"), QStringLiteral("/chats/"), QStringLiteral("/territory"), QStringLiteral("/territory"),
         QStringLiteral("/routing/chat/12%0A/territory")},
        {QStringLiteral("a/b?c#d"), QStringLiteral("/chats/"), QStringLiteral("/join"), QStringLiteral("/join"),
         QStringLiteral("/routing/chat/a%2Fb%3Fc%23d/join")},
        {QStringLiteral("Кафе 1"), QStringLiteral("/chats/"), QString(), QString(),
         QStringLiteral("/routing/chat/%D0%9A%D0%B0%D1%84%D0%B5%201")},
    };
    // The key is printed on failure so the failing row can be found.
    for (const Case &c : cases)
        EXPECT_EQ(ApiDataSource::chatKeyPath(c.key, c.idPrefix, c.idSuffix, c.routingSuffix), c.expected)
            << c.key.toStdString();
}

// segment() keeps unreserved characters and percent-encodes '/' and '%', so "../admin" stays one
// segment and cannot climb the path. Integers print in plain decimal with their sign.
TEST(ApiDataSourceUrl, SegmentsAndNumbers)
{
    EXPECT_EQ(ApiDataSource::segment(QStringLiteral("plain-name_1.~")), QStringLiteral("plain-name_1.~"));
    EXPECT_EQ(ApiDataSource::segment(QStringLiteral("../admin")), QStringLiteral("..%2Fadmin"));
    EXPECT_EQ(ApiDataSource::segment(QStringLiteral("100%")), QStringLiteral("100%25"));
    EXPECT_EQ(ApiDataSource::segment(qint64(-5)), QStringLiteral("-5"));

    // queryNumber prints doubles in the shortest form that reads back exactly. Whole values keep
    // ".0", 1/3 gives 16 digits, and 1e21 switches to exponent form.
    const std::pair<double, const char *> reals[] = {
        {55.75, "55.75"}, {37.0, "37.0"}, {0.1, "0.1"}, {-0.005, "-0.005"}, {0.0, "0.0"},
        {1e21, "1e+21"}, {1.0 / 3.0, "0.3333333333333333"}, {123456789.125, "123456789.125"}};
    for (const auto &[value, text] : reals)
        EXPECT_EQ(ApiDataSource::queryNumber(value), QString::fromLatin1(text)) << text;
    EXPECT_EQ(ApiDataSource::queryNumber(qint64(-17)), QStringLiteral("-17"));
}

TEST(ApiDataSourceUrl, BaseUrlSetting)
{
    // With no environment override, url() uses the built-in base.
    qunsetenv("MOXIL_API_BASE_URL");
    EXPECT_EQ(ApiDataSource::url(QStringLiteral("/users/me")).toString(), QStringLiteral("https://api.moxil.app/api/users/me"));
    // The override ends in '/' and the path starts with '/', yet the result has a single slash.
    qputenv("MOXIL_API_BASE_URL", "http://127.0.0.1:9/api/");
    EXPECT_EQ(ApiDataSource::url(QStringLiteral("/users/me")).toString(), QStringLiteral("http://127.0.0.1:9/api/users/me"));
    // Cleared again so later tests see the built-in base.
    qunsetenv("MOXIL_API_BASE_URL");
}

// Runs requests against the fake backend so the exact path and query the server receives can be
// inspected.
class ApiDataSourceWireTest : public moxil::test::BackendTest {};

// What the server receives for encoded segments and query values: nothing reaches another endpoint, and
// every value decodes back to exactly what was given.
TEST_F(ApiDataSourceWireTest, EncodedPathAndQueryArriveIntact)
{
    // The backend answers only this exact encoded path. A request split or rerouted by an
    // unencoded character would get no reply.
    backend->reply("GET", QStringLiteral("/routing/chat/a%2Fb%3Fc%23d%20%D0%96"), 200, {{"data", {{"ok", true}}}});
    // The key is not all digits, so it takes the routing form with every reserved character and
    // the space encoded.
    const QString path = ApiDataSource::chatKeyPath(QStringLiteral("a/b?c#d Ж"), QStringLiteral("/chats/"), {}, {});
    // The query value holds '+', '&', '=', a space, '#' and a non-ASCII letter, each able to
    // corrupt a query string if left raw.
    const ApiDataSource::Query query = {{QStringLiteral("q"), QStringLiteral("a+b&c=d #é")},
                                        {QStringLiteral("lat"), ApiDataSource::queryNumber(55.0)}};

    HttpClient client;
    const HttpResponse response = wait(client.send("GET", ApiDataSource::url(path, query)));
    EXPECT_EQ(response.body, json({{"data", {{"ok", true}}}}));

    const auto &request = backend->lastRequest();
    // The path reaches the server still encoded, so the key stays one segment.
    EXPECT_EQ(request.path, QStringLiteral("/routing/chat/a%2Fb%3Fc%23d%20%D0%96"));
    // Decoding gives back the exact input; in particular '+' stays a plus instead of turning into
    // a space.
    EXPECT_EQ(request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("a+b&c=d #é"));
    EXPECT_EQ(request.query.queryItemValue(QStringLiteral("lat"), QUrl::FullyDecoded), QStringLiteral("55.0"));
    // Exactly two items show that the '&' and '=' inside the value did not split it into extra
    // parameters.
    EXPECT_EQ(request.query.queryItems().size(), 2);
}
