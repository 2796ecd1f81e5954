/*
 * Keeps one running process per user by passing messages over a local socket. A second start calls
 * handOver, which sends one newline-terminated UTF-8 line (the link, or an empty line) and waits
 * for it to leave. The first start calls listen, which opens a QLocalServer limited to the current
 * user and routes each new connection to readConnection. readConnection collects each connection's
 * bytes until the first newline. It then emits activationRequested for an empty line, or
 * linkReceived for a line DeepLinks::parseLink accepts, and drops senders that send too much or
 * too slowly. listen also uses handOver as a probe to tell a live server from a stale name.
 */
#include "single_instance.h"

#include "platform/deep_links.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace moxil {

namespace {

// These bound how long a second start can block on a dead or stuck peer, and how long the running
// instance keeps a half-sent connection open.
constexpr int kConnectTimeoutMs = 1000;
constexpr int kWriteTimeoutMs = 2000;
constexpr int kReadTimeoutMs = 2000;
// A deep link is short; anything longer than this is not one.
constexpr qint64 kMaxMessageBytes = 16 * 1024;

} // namespace

SingleInstance::SingleInstance(QString serverName, QObject *parent)
    : QObject(parent)
    , m_serverName(std::move(serverName))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName()
{
#if defined(Q_OS_WIN)
    // Named pipes share one namespace on the machine: tell users apart by name.
    const QByteArray user = qgetenv("USERDOMAIN") + '\\' + qgetenv("USERNAME");
    return QStringLiteral("moxil-instance-")
        + QString::fromLatin1(QCryptographicHash::hash(user, QCryptographicHash::Sha256).toHex().left(16));
#else
    // The runtime folder is the user's own (mode 0700) and lives as long as the session.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // RuntimeLocation can come back empty where no runtime folder exists; the socket file then
    // goes in the temp folder instead.
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/moxil-instance");
#endif
}

bool SingleInstance::handOver(const std::optional<QString> &link)
{
    QLocalSocket socket;
    // The socket is write-only, so the sender never reads a reply: true from handOver means the
    // bytes were written, not that the receiver accepted the link.
    socket.connectToServer(m_serverName, QIODevice::WriteOnly);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    const QByteArray message = (link ? link->toUtf8() : QByteArray()) + '\n';
    socket.write(message);
    // waitForBytesWritten can return false when everything was already flushed, so this counts as
    // a failure only if bytes are still queued.
    if (!socket.waitForBytesWritten(kWriteTimeoutMs) && socket.bytesToWrite() > 0)
        return false;
    // Disconnecting and waiting lets the queued bytes reach the peer before this process goes on
    // to exit.
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kWriteTimeoutMs);
    return true;
}

bool SingleInstance::listen()
{
    // The server is parented to this object and is deleted with it.
    m_server = new QLocalServer(this);
    // UserAccessOption limits who may connect to the current user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::readConnection);
    if (m_server->listen(m_serverName))
        return true;
    // The name is taken: send an empty message to whoever owns it. If it answers, that instance
    // gets an activation and this one returns false without a warning. If it doesn't answer, the
    // name is treated as stale and is removed, then listening is tried once more.
    if (m_server->serverError() == QAbstractSocket::AddressInUseError) {
        // Either another instance started at the same moment, or a crashed one left its socket file behind.
        if (handOver(std::nullopt))
            return false;
        // removeServer runs only after the probe found no listener, so a live instance's name is
        // not taken from it here.
        QLocalServer::removeServer(m_serverName);
        if (m_server->listen(m_serverName))
            return true;
    }
    qWarning(
        "moxil: cannot listen for deep links on %s: %s", qPrintable(m_serverName), qPrintable(m_server->errorString()));
    return false;
}

void SingleInstance::readConnection()
{
    // One newConnection signal can stand for several queued connections, so all pending ones are
    // drained.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // Each socket deletes itself later, once it reports disconnected.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The read handler, finish and the timeout share one buffer per connection, so they all
        // see the same bytes; it lives as long as any of them holds it.
        auto buffer = std::make_shared<QByteArray>();
        // finish runs once per message: disconnect(this) removes the readyRead hookup (made with
        // this as context), so data arriving after finish cannot call it again.
        auto finish = [this, socket, buffer](bool complete) {
            socket->disconnect(this);
            if (complete) {
                const QString text = QString::fromUtf8(buffer->left(buffer->indexOf('\n'))).trimmed();
                // An empty line is an activation. A non-empty line that parseLink rejects emits
                // nothing at all.
                if (text.isEmpty()) {
                    emit activationRequested();
                } else if (const std::optional<QString> link = DeepLinks::parseLink(text)) {
                    emit linkReceived(*link);
                }
            }
            // The connection is closed at once whether or not the message was usable: each
            // connection carries one message.
            socket->abort();
        };
        // read appends whatever is available. A newline completes the message; 16385 bytes with no
        // newline exceed the limit and are dropped without a signal.
        auto read = [socket, buffer, finish] {
            buffer->append(socket->readAll());
            if (buffer->contains('\n'))
                finish(true);
            else if (buffer->size() > kMaxMessageBytes)
                finish(false);
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        // A peer that never finishes its line is dropped.
        QTimer::singleShot(kReadTimeoutMs, socket, [socket, buffer, finish] {
            // The timer has the socket as context, so it does not fire after the socket is
            // deleted. The state check skips connections that finish has already aborted, and
            // messages already complete.
            if (socket->state() == QLocalSocket::ConnectedState && !buffer->contains('\n'))
                finish(false);
        });
        // Bytes can arrive before readyRead is connected; reading them now keeps them from waiting
        // for a readyRead that may never come.
        if (socket->bytesAvailable() > 0)
            read();
    }
}

} // namespace moxil
