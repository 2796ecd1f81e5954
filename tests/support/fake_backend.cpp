/*
 * Implements a local HTTP backend that records every request, answers it from canned replies, then
 * routes, then a 404, and can hold answers back until a test releases them. It also keeps the
 * in-memory accounts and sessions that the auth routes rely on. handle() records the request and
 * asks dispatch() for an answer, then either sends it through send() or parks it in m_held;
 * releaseHeld() sends the parked answers later. Tokens are JWT-shaped strings that are looked up
 * by their exact text in m_sessions, so their signature is never checked.
 */
#include "support/fake_backend.h"

#include <QWebSocket>

#include <QPointer>
#include <QTcpSocket>

#include <QDateTime>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>

#include <algorithm>
#include <stdexcept>

namespace moxil::test {

namespace {

// Turns the method into the text that canned replies, routes and recorded requests are keyed by;
// any method not listed becomes "UNKNOWN".
QByteArray methodName(const QHttpServerRequest &request)
{
    switch (request.method()) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    case QHttpServerRequest::Method::Connect: return "CONNECT";
    case QHttpServerRequest::Method::Trace: return "TRACE";
    default: return "UNKNOWN";
    }
}

} // namespace

std::optional<QByteArray> RecordedRequest::header(const QByteArray &name) const
{
    // A linear scan: when the same header name appears twice, the first value wins.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

std::optional<QString> RecordedRequest::bearerToken() const
{
    const std::optional<QByteArray> value = header("Authorization");
    // The prefix must match exactly, with that case and a single space; anything else counts as no
    // token.
    if (!value || !value->startsWith("Bearer "))
        return std::nullopt;
    // Seven is the length of "Bearer ", so only the token text remains.
    return QString::fromUtf8(value->mid(7));
}

Reply Reply::json(int status, const nlohmann::json &body)
{
    return Reply{status, QByteArray::fromStdString(body.dump()), "application/json", {}};
}

Reply Reply::raw(int status, QByteArray body, QByteArray contentType)
{
    return Reply{status, std::move(body), std::move(contentType), {}};
}

Reply Reply::empty(int status)
{
    // The body is empty, but the type is still given as JSON.
    return Reply{status, {}, "application/json", {}};
}

// Keeps a parked request's responder alive together with the answer that was made when the request
// arrived.
struct FakeBackend::Held {
    QPointer<QTcpSocket> socket; // gone when the client closed the connection meanwhile
    QHttpServerResponder responder;
    Reply answer;
};

FakeBackend::FakeBackend(QObject *parent) : QObject(parent), m_server(std::make_unique<QHttpServer>())
{
    // Requests that no QHttpServer route takes come here; the backend's own matching happens in
    // dispatch().
    m_server->setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        handle(request, std::move(responder));
    });
    // Port 0 lets the system pick a free port; listen() gives 0 when binding fails.
    m_port = m_server->listen(QHostAddress::LocalHost, 0);
    if (m_port == 0)
        throw std::runtime_error("FakeBackend could not listen on 127.0.0.1");
    installAuthRoutes();
    installSocketRoutes();
    // The first account added gets id 1, so the known account is always user 1.
    addAccount(QString::fromLatin1(knownEmail), QString::fromLatin1(knownPassword), QString::fromLatin1(knownName));
}

FakeBackend::~FakeBackend()
{
    // The web sockets are children, deleted after the members their handlers touch: cut those handlers first.
    for (QWebSocket *socket : findChildren<QWebSocket *>())
        socket->disconnect(this);
}

QString FakeBackend::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/api").arg(m_port);
}

void FakeBackend::reply(const QByteArray &method, const QString &path, int status, const nlohmann::json &body)
{
    reply(method, path, Reply::json(status, body));
}

void FakeBackend::reply(const QByteArray &method, const QString &path, Reply reply)
{
    // A second reply for the same method and path replaces the first.
    m_canned.insert({method, path}, std::move(reply));
}

void FakeBackend::clearReplies()
{
    m_canned.clear();
}

void FakeBackend::route(const QByteArray &method, const QString &pattern, Handler handler)
{
    // Prepended so that dispatch() tries the newest route first, and anchored so that
    // "/users/(\\d+)" matches "/users/7" but not "/users/7/avatar".
    m_routes.prepend(Route{method, QRegularExpression(QRegularExpression::anchoredPattern(pattern)), std::move(handler)});
}

const RecordedRequest &FakeBackend::lastRequest() const
{
    if (m_requests.isEmpty())
        throw std::logic_error("FakeBackend received no request");
    return m_requests.constLast();
}

QList<RecordedRequest> FakeBackend::requestsTo(const QByteArray &method, const QString &path) const
{
    QList<RecordedRequest> result;
    for (const RecordedRequest &request : m_requests) {
        if (request.method == method && request.path == path)
            result.append(request);
    }
    return result;
}

void FakeBackend::handle(const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    RecordedRequest recorded;
    recorded.method = methodName(request);
    // "/api/auth/login" becomes "/auth/login" and "/api" becomes ""; "/apix" and paths outside
    // "/api" are kept whole.
    QString path = request.url().path(QUrl::FullyEncoded);
    if (path.startsWith(QLatin1String("/api/")) || path == QLatin1String("/api"))
        path = path.mid(4);
    recorded.path = path;
    recorded.query = request.query();
    recorded.rawQuery = request.url().query(QUrl::FullyEncoded);
    recorded.headers = request.headers();
    recorded.rawBody = request.body();
    // With exceptions off, a body that is not JSON parses to "discarded", and body stays null.
    if (!recorded.rawBody.isEmpty()) {
        auto parsed = nlohmann::ordered_json::parse(recorded.rawBody.constBegin(), recorded.rawBody.constEnd(), nullptr,
                                                    false);
        if (!parsed.is_discarded())
            recorded.body = std::move(parsed);
    }
    m_requests.append(recorded);

    // The answer is made before the hold check, from the state at arrival, even when it will be
    // sent much later.
    const Reply answer = dispatch(m_requests.constLast());
    if (const auto hold = m_holds.find({recorded.method, recorded.path}); hold != m_holds.end()) {
        // Once the count reaches zero the entry is erased, so later requests to that path are
        // answered at once.
        if (--*hold == 0)
            m_holds.erase(hold);
        // The socket is tracked by a QPointer, which becomes null if the client closes the
        // connection while its answer waits.
        m_held.push_back(std::make_unique<Held>(Held{responder.socket(), std::move(responder), answer}));
        return;
    }
    send(responder, answer);
}

void FakeBackend::holdNext(const QByteArray &method, const QString &path, int count)
{
    // Counts add up: two calls with count 1 hold the next two requests.
    m_holds[{method, path}] += count;
}

void FakeBackend::releaseHeld()
{
    // Swapping empties m_held first, so heldCount() is 0 afterwards; every parked entry, sent or
    // skipped, is freed when this function returns.
    std::vector<std::unique_ptr<Held>> held;
    held.swap(m_held);
    for (const std::unique_ptr<Held> &one : held) {
        if (one->socket)
            send(one->responder, one->answer);
    }
}

void FakeBackend::send(QHttpServerResponder &responder, const Reply &answer)
{
    // Content-Length comes from the body's size; the reply's own headers are written after the
    // fixed ones.
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(answer.status));
    responder.writeHeader("Content-Type", answer.contentType);
    responder.writeHeader("Content-Length", QByteArray::number(answer.body.size()));
    for (const auto &[name, value] : answer.headers)
        responder.writeHeader(name, value);
    responder.writeBody(answer.body);
}

Reply FakeBackend::dispatch(const RecordedRequest &request)
{
    // A canned reply wins before any route, keyed by the exact method and the path after "/api"
    // was removed.
    if (const auto it = m_canned.constFind({request.method, request.path}); it != m_canned.cend())
        return *it;
    // Routes are checked newest first, and the first one whose method and pattern both match gives
    // the answer.
    for (const Route &route : m_routes) {
        if (route.method != request.method)
            continue;
        const QRegularExpressionMatch match = route.pattern.match(request.path);
        if (match.hasMatch())
            return route.handler(request, match);
    }
    return Reply::json(404, {{"error", "Not found"}});
}

Reply FakeBackend::unauthorized(const char *error)
{
    return Reply::json(401, {{"error", error}});
}

// ---- Accounts and tokens ----

FakeBackend::Account &FakeBackend::addAccount(const QString &email, const QString &password, const QString &name)
{
    const qint64 id = m_nextUserId++;
    const std::string now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
    Account account;
    account.id = id;
    account.password = password;
    // An empty name is sent as JSON null, not as "".
    account.user = {{"id", id},
                    {"email", email.toStdString()},
                    {"name", name.isEmpty() ? nlohmann::json() : nlohmann::json(name.toStdString())},
                    {"reputation_score", 100},
                    {"trust_level", 3},
                    {"badges", nlohmann::json::array()},
                    {"is_verified", false},
                    {"is_local", false},
                    {"email_verified", false},
                    {"balance", 0},
                    {"language", "en"},
                    {"created_at", now},
                    {"updated_at", now}};
    // Any later inserts into the std::map leave this returned reference valid.
    return m_accounts[id] = std::move(account);
}

FakeBackend::Account *FakeBackend::accountByEmail(const QString &email)
{
    for (auto &[id, account] : m_accounts) {
        // The map is ordered by id, so if two accounts share an e-mail, the one with the lower id
        // is found.
        if (account.user.value("email", std::string()) == email.toStdString())
            return &account;
    }
    return nullptr;
}

FakeBackend::Account *FakeBackend::accountById(qint64 id)
{
    const auto it = m_accounts.find(id);
    return it == m_accounts.end() ? nullptr : &it->second;
}

QString FakeBackend::makeJwt(const nlohmann::json &payload)
{
    const auto encode = [](const QByteArray &bytes) {
        return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    // The header and signature are fixed texts. The token is only ever compared as a whole string,
    // so the signature's content does not matter.
    return encode(R"({"alg":"HS256","typ":"JWT"})") + QLatin1Char('.')
        + encode(QByteArray::fromStdString(payload.dump())) + QLatin1Char('.') + encode("fake-backend-signature");
}

QString FakeBackend::issueToken(qint64 userId, qint64 lifetimeSeconds)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 sessionId = m_nextSessionId++;
    // With now at 1000 and the default lifetime, "exp" is 4600, and the same value goes into the
    // session.
    const QString token = makeJwt({{"sub", userId}, {"sid", sessionId}, {"iat", now}, {"exp", now + lifetimeSeconds}});
    // A session made here has no os or app version recorded, and is neither revoked nor renewed.
    m_sessions[token] = Session{sessionId, userId, now + lifetimeSeconds, false, {}, {}, false};
    return token;
}

QString FakeBackend::renewToken(const QString &token, qint64 lifetimeSeconds)
{
    const auto old = m_sessions.find(token);
    if (old == m_sessions.end())
        return {};
    // The copy keeps the session's id, user, os, app version and revoked flag; only the old entry
    // is marked renewed.
    Session session = old->second;
    old->second.renewed = true;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // A running count goes into the token too, so a renewal within the same second still differs from the old.
    const QString renewed = makeJwt({{"sub", session.userId}, {"sid", session.id}, {"iat", now},
                                     {"exp", now + lifetimeSeconds}, {"n", qint64(m_sessions.size())}});
    session.expiresAt = now + lifetimeSeconds;
    session.renewed = false;
    // The old token stays in the map, so accountForToken() still accepts it until it expires,
    // because the renewed flag is not checked there.
    m_sessions[renewed] = session;
    return renewed;
}

QList<FakeBackend::Session> FakeBackend::liveSessions(qint64 userId) const
{
    QList<Session> list;
    for (const auto &[token, session] : m_sessions) {
        // Leaves out revoked entries and older tokens of renewed sessions, so each session appears
        // once.
        if (session.userId == userId && !session.revoked && !session.renewed)
            list.append(session);
    }
    // The map is ordered by token text, so the list is sorted by session id to put sessions in the
    // order they were issued.
    std::sort(list.begin(), list.end(), [](const Session &a, const Session &b) { return a.id < b.id; });
    return list;
}

std::optional<qint64> FakeBackend::sessionIdOf(const RecordedRequest &request) const
{
    const std::optional<QString> token = request.bearerToken();
    // Revoked and expired tokens still give their session id here.
    const auto it = token ? m_sessions.find(*token) : m_sessions.end();
    if (it == m_sessions.end())
        return std::nullopt;
    return it->second.id;
}

void FakeBackend::revokeAllTokens()
{
    // Sessions are kept and only flagged; tokens issued later are not affected.
    for (auto &[token, session] : m_sessions)
        session.revoked = true;
}

FakeBackend::Account *FakeBackend::authenticated(const RecordedRequest &request)
{
    const std::optional<QString> token = request.bearerToken();
    return token ? accountForToken(*token) : nullptr;
}

FakeBackend::Account *FakeBackend::accountForToken(const QString &token)
{
    const auto it = m_sessions.find(token);
    // A token expires at its exact "exp" second: with expiresAt 4600, a check at 4600 already
    // fails.
    if (it == m_sessions.end() || it->second.revoked || it->second.expiresAt <= QDateTime::currentSecsSinceEpoch())
        return nullptr;
    return accountById(it->second.userId);
}

} // namespace moxil::test
