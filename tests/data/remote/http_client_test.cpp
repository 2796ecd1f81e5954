// The HTTP client against the fake backend over loopback, with the real keyring.

#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/http_client.h"
#include "core/utils/errors.h"

#include "platform/preferences.h"
#include "support/backend_test.h"

#include <QTcpServer>

#include <gtest/gtest.h>

using namespace moxil;
using moxil::test::Reply;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// BackendTest supplies the fake backend, the keyring and token helpers. The fixture adds its own
// client on top.
class HttpClientTest : public moxil::test::BackendTest {
protected:
    QUrl at(const QString &path) const { return QUrl(backend->baseUrl() + path); }
    HttpClient client;
};

// Catches the HttpError of a request and returns it.
HttpError failure(QCoro::Task<HttpResponse> task)
{
    // Only an HttpError is caught; any other exception still propagates. If the request succeeds,
    // a non-fatal failure is recorded and an empty HttpError without a response is returned, so
    // the calling test can go on.
    try {
        moxil::test::awaitTask(std::move(task));
    } catch (const HttpError &error) {
        return error;
    }
    ADD_FAILURE() << "the request did not fail";
    return HttpError(QString(), std::nullopt);
}

} // namespace

// The header is rebuilt from the keyring on every send. With no stored token there is no
// Authorization header at all, and storing a new token changes the next request without creating a
// new client.
TEST_F(HttpClientTest, SendsBearerTokenReadForEveryRequest)
{
    backend->reply("GET", QStringLiteral("/ping"), 200, {{"data", "pong"}});

    wait(client.send("GET", at(QStringLiteral("/ping"))));
    EXPECT_FALSE(backend->lastRequest().header("Authorization").has_value());

    storeToken(QStringLiteral("first.token.value"));
    wait(client.send("GET", at(QStringLiteral("/ping"))));
    EXPECT_EQ(backend->lastRequest().header("Authorization"), QByteArray("Bearer first.token.value"));

    storeToken(QStringLiteral("second.token.value"));
    wait(client.send("GET", at(QStringLiteral("/ping"))));
    EXPECT_EQ(backend->lastRequest().header("Authorization"), QByteArray("Bearer second.token.value"));
}

TEST_F(HttpClientTest, SendsJsonBodyInKeyOrderAndDecodesReply)
{
    backend->reply("POST", QStringLiteral("/echo"), 201, {{"data", {{"n", 5}, {"r", 5.0}}}});
    // An ordered_json keeps insertion order, so the wire text must list zeta, alpha, mid exactly
    // in that order.
    ordered_json body = ordered_json::object();
    body["zeta"] = 1;
    body["alpha"] = nullptr;
    body["mid"] = "é";

    const HttpResponse response = wait(client.send("POST", at(QStringLiteral("/echo")), body));
    EXPECT_EQ(response.statusCode, 201);
    // Numbers keep their kind: 5 stays an integer and 5.0 stays a float.
    EXPECT_TRUE(response.body["data"]["n"].is_number_integer());
    EXPECT_TRUE(response.body["data"]["r"].is_number_float());

    const auto &request = backend->lastRequest();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(request.rawBody, QByteArray(R"({"zeta":1,"alpha":null,"mid":"é"})"));
}

TEST_F(HttpClientTest, DecodesBodiesOfEveryKind)
{
    struct Case {
        Reply reply;
        json expected;
    };
    // Empty bodies decode to null whether the status is 204 or 200. Text that does not parse stays
    // a string, even when it is declared as application/json. "17" parses as the number 17.
    const Case cases[] = {
        {Reply::json(200, json::array({1, 2})), json::array({1, 2})},
        {Reply::empty(204), nullptr},
        {Reply::empty(200), nullptr},
        {Reply::raw(200, "plain words"), "plain words"},
        {Reply::raw(200, "{broken", "application/json"), "{broken"},
        {Reply::raw(200, "17"), 17},
    };
    for (const Case &c : cases) {
        backend->reply("GET", QStringLiteral("/kinds"), c.reply);
        EXPECT_EQ(wait(client.send("GET", at(QStringLiteral("/kinds")))).body, c.expected) << c.reply.body.toStdString();
    }
}

TEST_F(HttpClientTest, StatusOutsideSuccessCarriesStatusAndDecodedBody)
{
    // Every status outside 2xx fails, including 300 with no Location. The error carries the status
    // and the parsed body.
    for (const int status : {300, 400, 404, 409, 429, 500, 503}) {
        backend->reply("DELETE", QStringLiteral("/thing/1"), status, {{"error", "nope"}, {"status", status}});
        const HttpError error = failure(client.send("DELETE", at(QStringLiteral("/thing/1"))));
        ASSERT_TRUE(error.hasResponse()) << status;
        EXPECT_EQ(error.statusCode(), status);
        EXPECT_EQ(error.body(), json({{"error", "nope"}, {"status", status}}));
    }
}

TEST_F(HttpClientTest, ConnectionFailureHasNoResponse)
{
    // Binding and then closing the server yields a port where a connection is refused, so the
    // failure comes without any HTTP response.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close(); // nothing listens there now

    const HttpError error = failure(client.send("GET", QUrl(QStringLiteral("http://127.0.0.1:%1/api/x").arg(port))));
    EXPECT_FALSE(error.hasResponse());
    EXPECT_FALSE(error.statusCode().has_value());
}

// The 401 clean-up is done before the caller sees the failure, for any request, and leaves the cached user.
TEST_F(HttpClientTest, UnauthorizedDeletesTokenBeforeTheCallerSeesIt)
{
    // The paths include the login route: the 401 handling applies to any request path.
    const QStringList paths = {QStringLiteral("/chats"), QStringLiteral("/auth/login"), QStringLiteral("/wallet")};
    for (const QString &path : paths) {
        storeToken(QStringLiteral("doomed.token.value"));
        Preferences::setString(QStringLiteral("cached_user"), QStringLiteral("{\"id\":1}"));
        backend->reply("POST", path, 401, {{"error", "Unauthorized"}});

        bool tokenGoneWhenCaught = false;
        auto task = [&]() -> QCoro::Task<void> {
            try {
                co_await client.send("POST", at(path), ordered_json::object());
            } catch (const HttpError &error) {
                EXPECT_EQ(error.statusCode(), 401);
                EXPECT_EQ(error.body(), json({{"error", "Unauthorized"}}));
            }
            // The keyring is read inside the same coroutine, right after the error is caught. A
            // token still present here would mean the deletion happens only after the caller
            // already handled the failure.
            tokenGoneWhenCaught = !(co_await keyring->read(QStringLiteral("jwt_token"))).has_value();
        };
        wait(task());
        EXPECT_TRUE(tokenGoneWhenCaught) << path.toStdString();
        // The cached user survives; only the token is removed.
        EXPECT_EQ(storedPreference(QStringLiteral("cached_user")), QStringLiteral("{\"id\":1}"));
    }
}

TEST_F(HttpClientTest, OtherRefusalsKeepTheToken)
{
    storeToken(QStringLiteral("kept.token.value"));
    backend->reply("GET", QStringLiteral("/forbidden"), 403, {{"error", "Forbidden"}});
    // A 403 fails the request just as any refusal does, but only a 401 deletes the token.
    EXPECT_EQ(failure(client.send("GET", at(QStringLiteral("/forbidden")))).statusCode(), 403);
    EXPECT_EQ(storedToken(), QStringLiteral("kept.token.value"));
}

// A request in flight finishes even when its client is gone meanwhile.
TEST_F(HttpClientTest, RequestOutlivesItsClient)
{
    backend->reply("GET", QStringLiteral("/slowish"), 200, {{"data", 1}});
    auto owned = std::make_unique<HttpClient>();
    QCoro::Task<HttpResponse> task = owned->send("GET", at(QStringLiteral("/slowish")));
    // The client is destroyed while the request is still in flight. The task must still finish and
    // deliver the body.
    owned.reset();
    EXPECT_EQ(wait(std::move(task)).body, json({{"data", 1}}));
}

// The token goes along a redirect within the backend, never to another origin.
TEST_F(HttpClientTest, RedirectsStayWithinTheOrigin)
{
    storeToken(QStringLiteral("secret.token.value"));
    moxil::test::FakeBackend elsewhere;
    elsewhere.reply("GET", QStringLiteral("/collect"), 200, {{"data", "stolen"}});

    Reply away = Reply::empty(302);
    away.headers = {{"Location", (elsewhere.baseUrl() + QStringLiteral("/collect")).toUtf8()}};
    backend->reply("GET", QStringLiteral("/moved-away"), away);
    // The 302 to another origin is not followed; it surfaces as an HttpError with status 302, and
    // the other server records no request at all.
    const HttpError error = failure(client.send("GET", at(QStringLiteral("/moved-away"))));
    EXPECT_EQ(error.statusCode(), 302);
    EXPECT_TRUE(elsewhere.requests().isEmpty());

    Reply here = Reply::empty(307);
    here.headers = {{"Location", (backend->baseUrl() + QStringLiteral("/new-home")).toUtf8()}};
    backend->reply("GET", QStringLiteral("/moved-here"), here);
    backend->reply("GET", QStringLiteral("/new-home"), 200, {{"data", "home"}});
    // A 307 within the same origin is followed, and the bearer token goes along to the new path.
    EXPECT_EQ(wait(client.send("GET", at(QStringLiteral("/moved-here")))).body, json({{"data", "home"}}));
    EXPECT_EQ(backend->lastRequest().path, QStringLiteral("/new-home"));
    EXPECT_EQ(backend->lastRequest().bearerToken(), QStringLiteral("secret.token.value"));
}
