/*
 * Serves one fixed PNG tile over HTTP on a loopback port and counts every request. The constructor
 * encodes the tile once and starts listening. Each accepted socket's readyRead runs onRead, which
 * cuts the buffered bytes at the blank line that ends each request's headers. It then either
 * answers at once or, while held, queues the socket for release().
 */
#pragma once

// A tiny tile server on 127.0.0.1: every GET is answered with the same 256 x 256 PNG. While held, requests
// wait unanswered until release(), so a test can act while the map's tiles are still loading.

#include <QBuffer>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace moxil::test {

class LoopbackTileServer : public QObject {
public:
    LoopbackTileServer()
    {
        QImage tile(256, 256, QImage::Format_RGB32);
        tile.fill(QColor(0x80, 0xC0, 0x80));
        QBuffer buffer(&m_png);
        buffer.open(QIODevice::WriteOnly);
        tile.save(&buffer, "PNG");
        // Port 0 lets the system pick a free port, which urlTemplate() reads back through
        // serverPort().
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRead(socket); });
        });
    }

    QString urlTemplate() const
    {
        return QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(m_server.serverPort());
    }
    int requestCount() const { return m_requests; }

    void hold() { m_holding = true; }
    void release()
    {
        m_holding = false;
        // Swapping the queue out empties it before answering. A QPointer turns null once its
        // socket is destroyed, so connections closed while held are skipped.
        const QList<QPointer<QTcpSocket>> waiting = std::exchange(m_waiting, {});
        for (const QPointer<QTcpSocket> &socket : waiting) {
            if (socket)
                answer(socket);
        }
    }

private:
    void onRead(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        while (true) {
            // Two requests that arrive in one read give two passes of this loop, so both are
            // counted and both are answered.
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            buffer.remove(0, end + 4);
            ++m_requests;
            if (m_holding)
                m_waiting << QPointer<QTcpSocket>(socket);
            else
                answer(socket);
        }
    }

    void answer(QTcpSocket *socket)
    {
        // Content-Length marks where the PNG ends, so the client can tell one reply from the next
        // on the same connection.
        QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nCache-Control: no-store\r\nContent-Length: ";
        reply += QByteArray::number(m_png.size()) + "\r\n\r\n" + m_png;
        socket->write(reply);
    }

    QTcpServer m_server;
    QByteArray m_png;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QPointer<QTcpSocket>> m_waiting;
    bool m_holding = false;
    int m_requests = 0;
};

} // namespace moxil::test
