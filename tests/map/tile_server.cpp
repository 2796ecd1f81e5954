/*
 * Serves map tiles over HTTP on a free loopback port: it reads requests off each connection,
 * records their User-Agent, and answers with a PNG, an error, a non-image body or nothing, as the
 * server-wide or per-tile mode says. Bytes are buffered per socket in m_buffers until a header
 * block ends, so a request split over several reads is answered once. Several requests sent back
 * to back on a kept-alive connection are each answered in turn. Sockets are parented to the server
 * and deleted on disconnect, and a stalled socket adds to the count of aborted requests.
 */
#include "map/tile_server.h"

#include <QBuffer>
#include <QImage>
#include <QTcpSocket>

namespace moxil::test {

TileServer::TileServer()
{
    // Port 0 lets the system choose a free port, which urlTemplate reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // Drains every pending connection, since one newConnection signal can stand for several.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                if (socket->property("stalled").toBool())
                    ++m_stalledClosed;
                // The socket's buffer goes with it, so the hash keeps no entry for a deleted
                // socket.
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

QString TileServer::urlTemplate() const
{
    return QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(m_server.serverPort());
}

void TileServer::setTileMode(const map::TileId &tile, Mode mode, int times)
{
    m_tileModes.insert(tile, { mode, times });
}

QByteArray TileServer::png(QColor colour)
{
    QImage image(map::tileSize, map::tileSize, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void TileServer::serve(QTcpSocket *socket)
{
    // operator[] creates an empty buffer on a socket's first read.
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // Each pass consumes one header block up to the blank line; any bytes after it stay in the
    // buffer for the next request.
    for (qsizetype end = buffer.indexOf("\r\n\r\n"); end >= 0; end = buffer.indexOf("\r\n\r\n")) {
        const QByteArray head = buffer.left(end);
        buffer.remove(0, end + 4);
        const QList<QByteArray> lines = head.split('\n');
        // The request line is method, path and version; value(1) gives the path, or an empty array
        // when the line is short.
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        for (const QByteArray &line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            // Header names are compared case-insensitively.
            if (colon > 0 && line.left(colon).trimmed().toLower() == "user-agent")
                m_userAgents.insert(line.mid(colon + 1).trimmed());
        }
        answer(socket, requestLine.value(1));
    }
}

void TileServer::answer(QTcpSocket *socket, const QByteArray &path)
{
    ++m_requests;
    const QList<QByteArray> parts = path.split('/'); // "", z, x, "y.png"
    map::TileId tile;
    // A path of any other shape leaves the tile default-constructed, and the request is counted
    // under that default id.
    if (parts.size() == 4)
        tile = { parts[1].toInt(), parts[2].toLongLong(), parts[3].split('.').value(0).toLongLong() };
    ++m_perTile[tile];

    Mode mode = m_mode;
    if (auto own = m_tileModes.find(tile); own != m_tileModes.end()) {
        mode = own->first;
        // A positive count is used up one request at a time, and the override is removed when it
        // reaches zero; a negative count never reaches zero, so its override stays.
        if (own->second > 0 && --own->second == 0)
            m_tileModes.erase(own);
    }
    QByteArray status = "200 OK";
    QByteArray type = "image/png";
    QByteArray body;
    // Images may be cached for a day, while failures and garbage are marked no-store so that a
    // client honouring the header asks again.
    QByteArray caching = "Cache-Control: max-age=86400\r\n";
    switch (mode) {
    case Mode::image:
        body = png(m_colour);
        break;
    case Mode::garbage:
        type = "text/plain";
        body = "this is not a picture";
        caching = "Cache-Control: no-store\r\n";
        break;
    case Mode::fail:
        status = "500 Internal Server Error";
        type = "text/plain";
        body = "down";
        caching = "Cache-Control: no-store\r\n";
        break;
    case Mode::stall:
        ++m_stalled;
        // The mark lets the disconnect handler count this request in m_stalledClosed.
        socket->setProperty("stalled", true);
        return;
    }
    socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n" + caching + "Connection: keep-alive\r\n\r\n" + body);
}

} // namespace moxil::test
