/*
 * Relays loopback TCP connections from a local port to a target port, and can make that port
 * disappear. The first listen asks for port 0, so the system picks a free port; the proxy keeps
 * that number so a later re-listen uses the same one. accept pairs each incoming client socket
 * with a new upstream socket and forwards bytes both ways. Client bytes are held in pending until
 * the upstream connects. Each Pair stays in m_pairs until close removes it, either by aborting
 * both ends or by draining what is readable and disconnecting, and then the sockets are deleted
 * later.
 */
#include "outage_proxy.h"

#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <stdexcept>

namespace moxil::test {

OutageProxy::OutageProxy(quint16 targetPort, QObject *parent)
    : QObject(parent)
    , m_targetPort(targetPort)
{
    // Connected once, before the first listen, so connections accepted after any later re-listen
    // also reach accept.
    QObject::connect(&m_server, &QTcpServer::newConnection, this, &OutageProxy::accept);
    if (!listen())
        throw std::runtime_error("the relay cannot listen on 127.0.0.1");
    // Recording the system-chosen port here makes every later listen() ask for the same number.
    m_port = m_server.serverPort();
}

OutageProxy::~OutageProxy()
{
    // The handlers are disconnected before each abort, so abort cannot call close() and change
    // m_pairs while this loop walks it.
    for (Pair *pair : std::as_const(m_pairs)) {
        QObject::disconnect(pair->client, nullptr, this, nullptr);
        QObject::disconnect(pair->upstream, nullptr, this, nullptr);
        pair->client->abort();
        pair->upstream->abort();
        delete pair->client;
        delete pair->upstream;
        delete pair;
    }
}

QString OutageProxy::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/api").arg(m_port);
}

bool OutageProxy::listen()
{
    // The same port again after an outage (QTcpServer reuses the address); a socket still in TIME_WAIT
    // can hold it for a moment.
    for (int tries = 0; tries < 50; ++tries) {
        if (m_server.listen(QHostAddress::LocalHost, m_port))
            return true;
        // This blocks the calling thread: 50 tries, 20 ms apart, give the port about one second to
        // become free.
        QThread::msleep(20);
    }
    return false;
}

void OutageProxy::setDown(bool down)
{
    // Calling this again with the same state does nothing, so setDown(true) twice cuts only once.
    if (down == m_down)
        return;
    m_down = down;
    if (down) {
        // The server closes before the cut, so no new connection can be accepted between the cut
        // and the refusal.
        m_server.close();
        cutAll();
    } else if (!listen()) {
        throw std::runtime_error("the relay cannot listen on its port again");
    }
}

void OutageProxy::cutAll()
{
    // This iterates a copy because close removes each pair from m_pairs.
    const QList<Pair *> pairs = m_pairs;
    for (Pair *pair : pairs)
        close(pair, true);
}

void OutageProxy::accept()
{
    // The loop drains every pending connection, because one newConnection signal can stand for
    // several.
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        ++m_accepted;
        auto *pair = new Pair { client, new QTcpSocket(this), {} };
        // The accepted socket's lifetime now follows the proxy rather than the server that handed
        // it out.
        client->setParent(this);
        m_pairs.append(pair);
        // Bytes that arrive while the upstream is still connecting are queued in pending; after
        // that they go straight through.
        QObject::connect(client, &QTcpSocket::readyRead, this, [pair] {
            const QByteArray bytes = pair->client->readAll();
            if (pair->upstream->state() == QAbstractSocket::ConnectedState)
                pair->upstream->write(bytes);
            else
                pair->pending += bytes;
        });
        // std::exchange leaves pending empty, so queued bytes are sent once, ahead of anything
        // written directly afterwards.
        QObject::connect(pair->upstream, &QTcpSocket::connected, this,
            [pair] { pair->upstream->write(std::exchange(pair->pending, {})); });
        QObject::connect(
            pair->upstream, &QTcpSocket::readyRead, this, [pair] { pair->client->write(pair->upstream->readAll()); });
        // One end closing closes the other once what it sent is written.
        QObject::connect(client, &QTcpSocket::disconnected, this, [this, pair] { close(pair, false); });
        QObject::connect(pair->upstream, &QTcpSocket::disconnected, this, [this, pair] { close(pair, false); });
        // An error on either end, such as the target refusing the upstream connection, ends the
        // pair the same way a disconnect does.
        QObject::connect(client, &QTcpSocket::errorOccurred, this, [this, pair] { close(pair, false); });
        QObject::connect(pair->upstream, &QTcpSocket::errorOccurred, this, [this, pair] { close(pair, false); });
        pair->upstream->connectToHost(QHostAddress::LocalHost, m_targetPort);
    }
}

void OutageProxy::close(Pair *pair, bool abort)
{
    // Only the first call for a pair does anything; later signals, or cutAll, find it already
    // removed and return.
    if (!m_pairs.removeOne(pair))
        return;
    // The handlers are removed first, so the aborts and disconnects below cannot call close again
    // for this pair.
    QObject::disconnect(pair->client, nullptr, this, nullptr);
    QObject::disconnect(pair->upstream, nullptr, this, nullptr);
    if (abort) {
        // m_cut counts pairs, not sockets: cutting one relayed connection adds one.
        ++m_cut;
        pair->client->abort();
        pair->upstream->abort();
    } else {
        // What one end still has to say reaches the other before it closes.
        if (pair->client->bytesAvailable() && pair->upstream->state() == QAbstractSocket::ConnectedState)
            pair->upstream->write(pair->client->readAll());
        if (pair->upstream->bytesAvailable() && pair->client->state() == QAbstractSocket::ConnectedState)
            pair->client->write(pair->upstream->readAll());
        pair->client->disconnectFromHost();
        pair->upstream->disconnectFromHost();
    }
    // A socket that is still flushing is not deleted yet, so its unwritten bytes still go out.
    for (QTcpSocket *socket : { pair->client, pair->upstream }) {
        if (socket->state() == QAbstractSocket::UnconnectedState) {
            socket->deleteLater();
        } else {
            // Freed once the rest is written, or after a grace period.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // Whichever deleteLater comes first frees the socket. The timer uses the socket as its
            // context, so it does not fire once the socket is gone.
            QTimer::singleShot(5000, socket, &QObject::deleteLater);
        }
    }
    // Only the bookkeeping struct is freed here; the sockets are freed through deleteLater above.
    delete pair;
}

} // namespace moxil::test
