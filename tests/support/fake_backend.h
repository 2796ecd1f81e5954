#pragma once

// A stand-in for the backend on 127.0.0.1 with an ephemeral port, for tests over real loopback HTTP.
//
// Every request is recorded (method, path below "/api" as sent, query, headers, body). A request is answered
// by, in this order:
//   1. a canned reply set by the test for its method and path (status + JSON body, a raw body, or none);
//   2. a route: a method, a whole-path pattern and a handler over the backend's in-memory state; the default
//      routes (fake_backend_auth.cpp: sign-in, registration, refresh, "/users/me", sessions, ...) issue JWTs
//      with "exp" for the accounts the backend knows;
//   3. 404 {"error": "Not found"}.
// Later areas add their routes in files of their own (fake_backend_<area>.cpp) through route(); server()
// gives the QHttpServer itself.
//
// The web socket "/api/socket.io" listens on the same port (fake_backend_socket.cpp): a connection must carry
// "?token=" with a token this backend issued (else it is closed at once); every text frame it receives is
// recorded with the connection's user; a test pushes frames to every socket or to one user's sockets and drops
// connections. GET "/sync" answers syncReply() (by default an empty change set stamped with the current time);
// a canned reply for "/sync" still wins, e.g. to make it fail.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QRegularExpression>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;
class QWebSocket;

namespace moxil::test {

struct RecordedRequest {
    QByteArray method;   // "GET", "POST", ...
    QString path;        // below "/api", percent-encoded as it went over the wire: "/auth/login"
    QUrlQuery query;     // query().queryItemValue(key, QUrl::FullyDecoded) gives the value sent
    QString rawQuery;    // the query as sent
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray rawBody;
    nlohmann::ordered_json body; // the JSON body with its key order; null when empty or not JSON

    // The header's value (names compared without case), or absent.
    std::optional<QByteArray> header(const QByteArray &name) const;
    // The token of "Authorization: Bearer <token>", or absent.
    std::optional<QString> bearerToken() const;
};

struct Reply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers; // further headers ("Location", ...)

    static Reply json(int status, const nlohmann::json &body);
    static Reply raw(int status, QByteArray body, QByteArray contentType = "text/plain");
    static Reply empty(int status);
};

class FakeBackend : public QObject {
    Q_OBJECT

public:
    // The account every backend knows from the start.
    static constexpr const char *knownEmail = "alice@example.com";
    static constexpr const char *knownPassword = "correct horse battery";
    static constexpr const char *knownName = "Alice";

    explicit FakeBackend(QObject *parent = nullptr);
    ~FakeBackend() override;

    quint16 port() const { return m_port; }
    QString baseUrl() const; // "http://127.0.0.1:<port>/api"
    QHttpServer &server() { return *m_server; }

    // ---- Canned replies: they win over every route and stay until replaced or cleared. ----
    void reply(const QByteArray &method, const QString &path, int status, const nlohmann::json &body);
    void reply(const QByteArray &method, const QString &path, Reply reply);
    void clearReplies();

    // ---- Holding answers back, to force the order of racing replies ----
    // The next `count` requests to `method` `path` are answered as usual (the answer is made on arrival), but
    // the answer is sent only by releaseHeld(): a test holds a stale reply until the fresh one was applied.
    void holdNext(const QByteArray &method, const QString &path, int count = 1);
    // Requests whose answer waits for releaseHeld().
    int heldCount() const { return int(m_held.size()); }
    // Sends every held answer, in the order the requests arrived; a client that gave up is skipped.
    void releaseHeld();

    // ---- Routes over the in-memory state ----
    using Handler = std::function<Reply(const RecordedRequest &request, const QRegularExpressionMatch &match)>;
    // `pattern` must match the whole path below "/api" (as sent). Later routes win over earlier ones.
    void route(const QByteArray &method, const QString &pattern, Handler handler);

    // ---- What was received ----
    const QList<RecordedRequest> &requests() const { return m_requests; }
    const RecordedRequest &lastRequest() const; // throws when nothing arrived
    QList<RecordedRequest> requestsTo(const QByteArray &method, const QString &path) const;
    void clearRequests() { m_requests.clear(); }

    // ---- Accounts and tokens ----
    struct Account {
        qint64 id = 0;
        QString password;
        nlohmann::json user; // the user object the backend sends ("id", "email", "name", dates, ...)
    };
    Account &addAccount(const QString &email, const QString &password, const QString &name);
    Account *accountByEmail(const QString &email);
    Account *accountById(qint64 id);
    // A JWT for the account: {"sub": id, "sid": session, "iat": now, "exp": now + lifetime}.
    QString issueToken(qint64 userId, qint64 lifetimeSeconds = 3600);
    // A new token for the session of `token`, which is marked renewed; empty when `token` is unknown.
    QString renewToken(const QString &token, qint64 lifetimeSeconds = 3600);
    // Every token issued so far is revoked: refresh answers 401 "token_revoked", other calls 401.
    void revokeAllTokens();
    // The account a request's bearer token belongs to, when the token is known, unexpired and not revoked.
    Account *authenticated(const RecordedRequest &request);
    // Header and signature are fixed dummies; the payload is the given object.
    static QString makeJwt(const nlohmann::json &payload);

    // A session is one signed-in device. As on the backend, a renewal (POST /auth/refresh) gives the device a
    // new token within the same session: the session keeps its id and the device's system and version, and
    // the older token, still accepted until it expires, no longer stands for a session of its own.
    struct Session {
        qint64 id = 0;
        qint64 userId = 0;
        qint64 expiresAt = 0; // seconds since the epoch
        bool revoked = false;
        QString os;         // as sent with the sign-in or registration ("os")
        QString appVersion; // "app_version"
        bool renewed = false; // a later token of the same session exists
    };
    // By token; a renewed session appears once per token it has had (see Session::renewed).
    const std::map<QString, Session> &sessions() const { return m_sessions; }
    // The sessions a device would list: one entry per session, the latest token's.
    QList<Session> liveSessions(qint64 userId) const;
    // The session a request's bearer token belongs to (renewed or not).
    std::optional<qint64> sessionIdOf(const RecordedRequest &request) const;

    static Reply unauthorized(const char *error = "Unauthorized");
    // The account of a token that is known, unexpired and not revoked.
    Account *accountForToken(const QString &token);

    // ---- Web socket "/api/socket.io" ----
    struct SocketFrame {
        qint64 userId = 0;    // the user whose token opened the connection
        QString text;         // the frame as received
        nlohmann::json json;  // the frame parsed; null when it is not JSON
    };
    // Every text frame received on any connection, in arrival order.
    const QList<SocketFrame> &socketFrames() const { return m_socketFrames; }
    void clearSocketFrames() { m_socketFrames.clear(); }
    // The request URL of every upgrade received, accepted or not (the token query included).
    const QList<QUrl> &socketRequests() const { return m_socketRequests; }
    // Sends one text frame to every open connection, or to the connections of one user.
    void pushFrame(const QString &text);
    void pushJson(const nlohmann::json &frame);
    void pushFrameTo(qint64 userId, const QString &text);
    void pushJsonTo(qint64 userId, const nlohmann::json &frame);
    // Ends every open connection: with a close handshake, or by aborting the TCP connection.
    void dropSocketConnections(bool abort = false);
    int openSocketCount() const;

    // ---- GET "/sync" ----
    // The body "/sync" answers (status 200). Requests stay recorded as every request: requestsTo("GET", "/sync").
    void setSyncReply(nlohmann::json body) { m_syncReply = std::move(body); }
    // The reply set, or {"data": {"chats": [], "messages": [], "deleted_message_ids": [], "sync_at": now}}.
    nlohmann::json syncReply() const;

signals:
    // A text frame arrived on a socket (already in socketFrames()).
    void socketFrameReceived();
    // A connection with a valid token was accepted.
    void socketAccepted();

private:
    struct Route {
        QByteArray method;
        QRegularExpression pattern;
        Handler handler;
    };

    void handle(const QHttpServerRequest &request, QHttpServerResponder &&responder);
    static void send(QHttpServerResponder &responder, const Reply &answer);
    Reply dispatch(const RecordedRequest &request);
    void installAuthRoutes(); // fake_backend_auth.cpp
    void installSocketRoutes(); // fake_backend_socket.cpp
    void acceptSocket(std::unique_ptr<QWebSocket> socket);

    std::unique_ptr<QHttpServer> m_server;
    quint16 m_port = 0;
    QList<RecordedRequest> m_requests;
    QHash<QPair<QByteArray, QString>, Reply> m_canned;
    QList<Route> m_routes;
    QHash<QPair<QByteArray, QString>, int> m_holds; // requests still to hold, by method and path
    struct Held;
    std::vector<std::unique_ptr<Held>> m_held;
    std::map<qint64, Account> m_accounts;
    std::map<QString, Session> m_sessions; // by token
    qint64 m_nextUserId = 1;
    qint64 m_nextSessionId = 1;

    struct SocketConnection {
        QWebSocket *socket = nullptr; // owned by the backend
        qint64 userId = 0;
    };
    QList<SocketConnection> m_sockets;
    QList<SocketFrame> m_socketFrames;
    QList<QUrl> m_socketRequests;
    std::optional<nlohmann::json> m_syncReply;
};

} // namespace moxil::test
