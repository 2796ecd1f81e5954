// The fake backend's real-time endpoint "/api/socket.io" and the "/sync" change set.

#include "support/fake_backend.h"

#include <QDateTime>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QWebSocket>

#include <utility>

namespace moxil::test {

// Runs the fake backend's real-time side. installSocketRoutes registers the upgrade path and
// "/sync", and hands each pending web-socket connection to acceptSocket. acceptSocket records
// every request URL and refuses a connection whose "token" query item maps to no account.
// Otherwise it keeps the socket in m_sockets with its user id and records each incoming text frame
// in m_socketFrames. pushFrame and pushFrameTo write to the kept connections, all of them or one
// user's, and dropSocketConnections ends them. syncReply answers "/sync" with the reply a test
// set, or else an empty change set.
void FakeBackend::installSocketRoutes()
{
    // QHttpServer hands an upgrade to newWebSocketConnection only when a route exists for its path; the
    // handler writes nothing, the web-socket server takes the connection over.
    m_server->route(QStringLiteral("/api/socket.io"), [](const QHttpServerRequest &, QHttpServerResponder &&) {});
    QObject::connect(m_server.get(), &QHttpServer::newWebSocketConnection, this, [this] {
        // One signal can stand for several connections, so the loop drains every pending one.
        while (m_server->hasPendingWebSocketConnections())
            acceptSocket(m_server->nextPendingWebSocketConnection());
    });

    route("GET", QStringLiteral("/sync"), [this](const RecordedRequest &, const auto &) {
        return Reply::json(200, syncReply());
    });
}

void FakeBackend::acceptSocket(std::unique_ptr<QWebSocket> owned)
{
    // From here the socket lives as a Qt child of the backend and ends through deleteLater, not
    // through the unique_ptr.
    QWebSocket *socket = owned.release();
    socket->setParent(this);
    const QUrl url = socket->requestUrl();
    // Every attempt is recorded, refused ones included.
    m_socketRequests.append(url);

    const QString token = QUrlQuery(url).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    // An empty token skips the lookup and is refused like an unknown one.
    const Account *account = token.isEmpty() ? nullptr : accountForToken(token);
    if (!account) {
        // A refused socket deletes itself once closed and never enters m_sockets, so
        // openSocketCount does not count it.
        QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        // Closed from the event loop: the server is still inside its hand-over of the connection here.
        const auto refuse = [socket] {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Unauthorized"));
        };
        QMetaObject::invokeMethod(socket, refuse, Qt::QueuedConnection);
        return;
    }

    // Only the id is captured; the handlers keep no pointer to the Account.
    const qint64 userId = account->id;
    m_sockets.append(SocketConnection{socket, userId});
    QObject::connect(socket, &QWebSocket::textMessageReceived, this, [this, userId](const QString &text) {
        const QByteArray bytes = text.toUtf8();
        // With exceptions off, text that isn't JSON gives a discarded value instead of throwing.
        SocketFrame frame{userId, text, nlohmann::json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false)};
        // For a frame such as "hello", json becomes null while text keeps the raw string.
        if (frame.json.is_discarded())
            frame.json = nullptr;
        m_socketFrames.append(std::move(frame));
        // Emitted after the append, so a listener already finds the frame in m_socketFrames.
        emit socketFrameReceived();
    });
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        // Removing the entry first keeps later pushes away from a socket that is about to be
        // deleted.
        m_sockets.removeIf([socket](const SocketConnection &connection) { return connection.socket == socket; });
        socket->deleteLater();
    });
    emit socketAccepted();
}

void FakeBackend::pushFrame(const QString &text)
{
    // Sends to every kept connection, whatever user it belongs to.
    for (const SocketConnection &connection : std::as_const(m_sockets))
        connection.socket->sendTextMessage(text);
}

void FakeBackend::pushJson(const nlohmann::json &frame)
{
    pushFrame(QString::fromStdString(frame.dump()));
}

void FakeBackend::pushFrameTo(qint64 userId, const QString &text)
{
    for (const SocketConnection &connection : std::as_const(m_sockets)) {
        // A user with two connections gets the frame twice; a user with none gets nothing and no
        // error.
        if (connection.userId == userId)
            connection.socket->sendTextMessage(text);
    }
}

void FakeBackend::pushJsonTo(qint64 userId, const nlohmann::json &frame)
{
    pushFrameTo(userId, QString::fromStdString(frame.dump()));
}

void FakeBackend::dropSocketConnections(bool abort)
{
    // Taken out first: closing or aborting reports "disconnected" to the handler above.
    const QList<SocketConnection> connections = std::exchange(m_sockets, {});
    for (const SocketConnection &connection : connections) {
        QWebSocket *socket = connection.socket;
        // This drops the backend's handlers, so the removal lambda never runs on the already
        // emptied list; self-deletion on disconnect takes its place.
        QObject::disconnect(socket, nullptr, this, nullptr);
        QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        if (abort) {
            // abort drops the connection at once, without a closing handshake.
            socket->abort();
            socket->deleteLater();
        } else {
            // A clean close sends "going away" and leaves deletion to the disconnected signal.
            socket->close(QWebSocketProtocol::CloseCodeGoingAway);
        }
    }
}

int FakeBackend::openSocketCount() const
{
    return static_cast<int>(m_sockets.size());
}

nlohmann::json FakeBackend::syncReply() const
{
    // A reply set by the test is returned unchanged, for every later "/sync".
    if (m_syncReply)
        return *m_syncReply;
    // The default has empty lists, and sync_at is the moment of the request in milliseconds.
    const std::string now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
    return {{"data",
             {{"chats", nlohmann::json::array()},
              {"messages", nlohmann::json::array()},
              {"deleted_message_ids", nlohmann::json::array()},
              {"sync_at", now}}}};
}

} // namespace moxil::test
