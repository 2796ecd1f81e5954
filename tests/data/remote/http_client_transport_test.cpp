// The HTTP client against raw loopback servers that misbehave on purpose: a connection cut after the request
// was read, a server that never answers, answers that end by closing the connection, a 401 that arrives after the
// token changed, a redirect to another origin.

#include "operations_test_support.h"

#include "data/datasources/remote/auth_exceptions.h"
#include "data/datasources/remote/http_client.h"
#include "data/datasources/remote/unauthorized_notifier.h"
#include "data/repositories/search_repository_impl.h"
#include "platform/preferences.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/socket.h>

using namespace moxil;
using namespace moxil::test;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// A bare HTTP/1.1 server on 127.0.0.1 that records every whole request it reads and then does what the test
// asks with the connection: the n-th request gets the n-th step (the last step for all later ones).
class RawServer {
public:
    enum class Then {
        Close,
        Reset,
        Hold,
        Answer, // writes the answer and closes the connection once it is out
        AnswerAndKeep, // writes the answer and waits for the next request on the same connection
    };

    explicit RawServer(Then then, QByteArray answer = {})
        : RawServer(QList<Then> { then }, std::move(answer))
    {
    }

    RawServer(QList<Then> steps, QByteArray answer)
        : m_steps(std::move(steps))
        , m_answer(std::move(answer))
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++m_connections;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
            }
        });
    }

    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    const QList<QByteArray> &requests() const { return m_requests; }
    int connections() const { return m_connections; }

    // Answers every held connection with `response` as it stands.
    void answerHeld(const QByteArray &response)
    {
        for (const QPointer<QTcpSocket> &socket : std::as_const(m_held)) {
            if (socket) {
                socket->write(response);
                socket->disconnectFromHost();
            }
        }
        m_held.clear();
    }

private:
    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        while (true) {
            const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            qsizetype length = 0;
            for (const QByteArray &line : buffer.left(headerEnd).split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            if (buffer.size() < headerEnd + 4 + length)
                return;
            m_requests.append(buffer.left(headerEnd + 4 + length));
            buffer.remove(0, headerEnd + 4 + length);
            if (!respond(socket, m_steps.at(std::min<qsizetype>(m_requests.size(), m_steps.size()) - 1))) {
                m_buffers.remove(socket);
                return;
            }
        }
    }

    // False when the connection is done with.
    bool respond(QTcpSocket *socket, Then then)
    {
        switch (then) {
        case Then::Close:
            socket->close();
            return false;
        case Then::Reset: {
            // Linger zero: closing sends RST instead of FIN.
            const linger abrupt { 1, 0 };
            ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
            socket->abort();
            return false;
        }
        case Then::Hold:
            m_held.append(socket);
            return false;
        case Then::Answer:
            socket->write(m_answer);
            socket->disconnectFromHost();
            return false;
        case Then::AnswerAndKeep:
            socket->write(m_answer);
            return true;
        }
        return false;
    }

    QList<Then> m_steps;
    QByteArray m_answer;
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QByteArray> m_requests;
    QList<QPointer<QTcpSocket>> m_held;
    int m_connections = 0;
};

// Keeps this thread, and the threads it starts meanwhile (the network manager's), on one processor: the
// loopback server and the client's network thread then take turns, as on a loaded or single-core machine.
class OneProcessor {
public:
    OneProcessor()
    {
        EXPECT_EQ(sched_getaffinity(0, sizeof m_before, &m_before), 0);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &m_before)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        EXPECT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    }
    ~OneProcessor() { sched_setaffinity(0, sizeof m_before, &m_before); }
    OneProcessor(const OneProcessor &) = delete;
    OneProcessor &operator=(const OneProcessor &) = delete;

private:
    cpu_set_t m_before;
};

class HttpClientTransportTest : public OperationsTest {
protected:
    // Runs `task` and gives its HttpError; a test failure when it succeeds.
    static HttpError failure(QCoro::Task<HttpResponse> task)
    {
        try {
            awaitTask(std::move(task));
        } catch (const HttpError &error) {
            return error;
        }
        ADD_FAILURE() << "the request did not fail";
        return HttpError(QString(), std::nullopt);
    }
};

const char *name(RawServer::Then then)
{
    return then == RawServer::Then::Close ? "close" : "reset";
}

} // namespace

// The connection ends after the server read the request and before any reply byte. A request that is not
// idempotent must not arrive a second time: the call fails instead.
TEST_F(HttpClientTransportTest, RequestThatIsNotIdempotentReachesTheServerAtMostOnce)
{
    for (const RawServer::Then then : { RawServer::Then::Close, RawServer::Then::Reset }) {
        for (const QByteArray &method : { QByteArray("POST"), QByteArray("PATCH"), QByteArray("PURCHASE") }) {
            for (const bool withBody : { true, false }) {
                SCOPED_TRACE(std::string(name(then)) + " " + method.toStdString() + (withBody ? " body" : ""));
                RawServer server(then);
                std::optional<ordered_json> body;
                if (withBody)
                    body = ordered_json { { "text", "hello" } };
                const HttpError error = failure(http->send(method, server.url(QStringLiteral("/api/messages")), body));
                EXPECT_FALSE(error.hasResponse());
                ASSERT_EQ(server.requests().size(), 1);
                EXPECT_TRUE(server.requests().first().startsWith(method + " /api/messages "));
                if (withBody) {
                    EXPECT_TRUE(server.requests().first().endsWith(R"({"text":"hello"})"));
                }
            }
        }
    }
}

// The same server makes Qt send an idempotent request again: the case above is a real hazard, not one the
// server never provokes.
TEST_F(HttpClientTransportTest, SameCutMakesQtResendAnIdempotentRequest)
{
    RawServer server(RawServer::Then::Close);
    failure(http->send("GET", server.url(QStringLiteral("/api/chats"))));
    EXPECT_GT(server.requests().size(), 1);
}

// An answer without Content-Length or chunks ends when the server closes the connection. Qt then tries now and
// then to send the request once more after the whole answer arrived: the call must still succeed with that
// answer, and the request must reach the server once. Back-to-back calls on one processor make Qt try it for
// most of them.
TEST_F(HttpClientTransportTest, AnswerEndedByClosingTheConnectionSucceedsAndIsAskedOnce)
{
    constexpr int calls = 40;
    const std::string text(1024 * 1024, 'a');
    const QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n"
        + QByteArray::fromStdString(json { { "text", text } }.dump());
    for (const QByteArray &method : { QByteArray("GET"), QByteArray("POST") }) {
        SCOPED_TRACE(method.toStdString());
        const OneProcessor oneProcessor;
        HttpClient client; // its network threads start on this processor
        RawServer server(RawServer::Then::Answer, answer);
        int failures = 0;
        QString firstFailure;
        for (int call = 0; call < calls; ++call) {
            try {
                const HttpResponse response
                    = awaitTask(client.send(method, server.url(QStringLiteral("/api/messages")), json::object()));
                EXPECT_EQ(response.statusCode, 200);
                EXPECT_EQ(response.body.value("text", std::string()).size(), text.size());
            } catch (const std::exception &error) {
                if (failures++ == 0)
                    firstFailure = QString::fromUtf8(error.what());
            }
        }
        EXPECT_EQ(failures, 0) << "first: " << firstFailure.toStdString();
        EXPECT_EQ(server.requests().size(), calls);
        EXPECT_EQ(server.connections(), calls);
    }
}

// "Connection: close" on a request sent once is only a request: a server that answers without closing keeps the
// connection, and Qt sends the next request over it. When the server closes it as that request arrives, the
// request fails instead of going out again.
TEST_F(HttpClientTransportTest, RequestSentOnceOverAKeptConnectionIsNotSentAgain)
{
    RawServer server({ RawServer::Then::AnswerAndKeep, RawServer::Then::Close },
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
    const QUrl url = server.url(QStringLiteral("/api/messages"));
    EXPECT_EQ(awaitTask(http->send("POST", url, ordered_json { { "n", 1 } })).statusCode, 200);
    const HttpError error = failure(http->send("POST", url, ordered_json { { "n", 2 } }));
    EXPECT_FALSE(error.hasResponse());
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(server.requests().at(0).contains("Connection: close\r\n"));
    EXPECT_TRUE(server.requests().at(1).endsWith(R"({"n":2})"));
    EXPECT_EQ(server.connections(), 1);
}

// A server that never answers fails the call with a clear error once the transfer timeout passes.
TEST_F(HttpClientTransportTest, SilentServerFailsAfterTheTransferTimeout)
{
    EXPECT_EQ(HttpClient::defaultTransferTimeout, std::chrono::seconds(30));
    EXPECT_EQ(HttpClient().transferTimeout(), HttpClient::defaultTransferTimeout);
    http->setTransferTimeout(std::chrono::milliseconds(300));
    for (const QByteArray &method : { QByteArray("GET"), QByteArray("POST") }) {
        SCOPED_TRACE(method.toStdString());
        RawServer server(RawServer::Then::Hold);
        // Without a timeout the call would wait forever: answer long after, so such a fault shows as a call
        // that did not fail rather than a hung test.
        QTimer rescue;
        rescue.setSingleShot(true);
        QObject::connect(
            &rescue, &QTimer::timeout, [&server] { server.answerHeld("HTTP/1.1 204 No Content\r\n\r\n"); });
        rescue.start(20000);

        const HttpError error = failure(http->send(method, server.url(QStringLiteral("/api/chats"))));
        EXPECT_FALSE(error.hasResponse());
        EXPECT_TRUE(error.message().contains(QStringLiteral("no answer within 300 ms")))
            << error.message().toStdString();
        EXPECT_EQ(server.requests().size(), 1);
    }
}

// A 401 deletes only the token its request carried: a token stored while the request was out stays, and the
// session it belongs to is not ended.
TEST_F(HttpClientTransportTest, LateUnauthorizedDeletesOnlyTheTokenItsRequestCarried)
{
    struct Case {
        const char *name;
        std::optional<QString> storedMeanwhile; // nullopt: the token is deleted meanwhile (a sign-out)
        bool changeMeanwhile;
        std::optional<QString> expectedToken;
        int expectedNotices;
    };
    const Case cases[] = {
        { "new token stored meanwhile", QStringLiteral("second.token.value"), true,
            QStringLiteral("second.token.value"), 0 },
        { "signed out meanwhile", std::nullopt, true, std::nullopt, 0 },
        { "token unchanged", std::nullopt, false, std::nullopt, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RawServer server(RawServer::Then::Hold);
        storeToken(QStringLiteral("first.token.value"));
        int notices = 0;
        QObject context;
        QObject::connect(&UnauthorizedNotifier::instance(), &UnauthorizedNotifier::unauthorized, &context,
            [&notices] { ++notices; });

        std::optional<HttpError> error;
        auto call = [&]() -> QCoro::Task<void> {
            try {
                co_await http->send("GET", server.url(QStringLiteral("/api/chats")));
            } catch (const HttpError &caught) {
                error = caught;
            }
        };
        QCoro::Task<void> task = call();
        ASSERT_TRUE(eventually([&] { return server.requests().size() == 1; }));
        EXPECT_TRUE(server.requests().first().contains("Authorization: Bearer first.token.value\r\n"));
        if (c.changeMeanwhile) {
            if (c.storedMeanwhile)
                storeToken(*c.storedMeanwhile);
            else
                awaitTask(keyring->remove(QStringLiteral("jwt_token")));
        }

        server.answerHeld("HTTP/1.1 401 Unauthorized\r\nContent-Type: application/json\r\nContent-Length: 24\r\n"
                          "Connection: close\r\n\r\n{\"error\":\"Unauthorized\"}");
        awaitTask(std::move(task));
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->statusCode(), 401);
        EXPECT_EQ(storedToken(), c.expectedToken);
        EXPECT_EQ(notices, c.expectedNotices);
    }
}

// The universal search carries the token, so it follows no redirect to another origin; one within the
// backend still works.
TEST_F(HttpClientTransportTest, SearchFollowsNoRedirectToAnotherOrigin)
{
    storeToken(QStringLiteral("secret.token.value"));
    SearchRepositoryImpl search(api);
    FakeBackend elsewhere;
    const json found = { { "chats", { { { "id", 7 }, { "name", "Found" } } } } };
    elsewhere.reply("GET", QStringLiteral("/search"), 200, found);

    Reply away = Reply::empty(302);
    away.headers = { { "Location", (elsewhere.baseUrl() + QStringLiteral("/search?q=cafe&type=all")).toUtf8() } };
    backend->reply("GET", QStringLiteral("/search"), away);
    EXPECT_TRUE(wait(search.search(QStringLiteral("cafe"))).chats.isEmpty());
    EXPECT_TRUE(elsewhere.requests().isEmpty());

    Reply here = Reply::empty(307);
    here.headers = { { "Location", (backend->baseUrl() + QStringLiteral("/search-moved")).toUtf8() } };
    backend->reply("GET", QStringLiteral("/search"), here);
    backend->reply("GET", QStringLiteral("/search-moved"), 200, found);
    const SearchResultDto result = wait(search.search(QStringLiteral("cafe")));
    ASSERT_EQ(result.chats.size(), 1);
    EXPECT_EQ(result.chats.first().id, 7);
    EXPECT_EQ(backend->lastRequest().bearerToken(), QStringLiteral("secret.token.value"));
}

// A refresh refused as revoked after a new sign-in stored its token leaves that sign-in alone.
TEST_F(HttpClientTransportTest, LateRevokedRefreshKeepsANewerSignIn)
{
    RawServer server(RawServer::Then::Hold);
    qputenv("MOXIL_API_BASE_URL", server.url(QStringLiteral("/api")).toString().toUtf8());
    storeToken(QStringLiteral("first.token.value"));
    const QString newerUser = QStringLiteral("{\"id\":2}");

    std::optional<TokenRevokedException> revoked;
    auto call = [&]() -> QCoro::Task<void> {
        try {
            co_await api->refresh();
        } catch (const TokenRevokedException &caught) {
            revoked = caught;
        }
    };
    QCoro::Task<void> task = call();
    ASSERT_TRUE(eventually([&] { return server.requests().size() == 1; }));
    storeToken(QStringLiteral("second.token.value"));
    Preferences::setString(QStringLiteral("cached_user"), newerUser);

    server.answerHeld("HTTP/1.1 401 Unauthorized\r\nContent-Type: application/json\r\nContent-Length: 25\r\n"
                      "Connection: close\r\n\r\n{\"error\":\"token_revoked\"}");
    awaitTask(std::move(task));
    EXPECT_TRUE(revoked.has_value());
    EXPECT_EQ(storedToken(), QStringLiteral("second.token.value"));
    EXPECT_EQ(storedPreference(QStringLiteral("cached_user")), newerUser);
}
