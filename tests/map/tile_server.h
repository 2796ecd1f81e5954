#pragma once

// A loopback tile server for the map tests: answers "/{z}/{x}/{y}.png" with generated PNGs, counts the
// requests and their "User-Agent", and can make a tile fail, stall (never answer) or answer with a body
// that is not an image.

#include "map/geo.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

namespace moxil::test {

class TileServer : public QObject {
    Q_OBJECT

public:
    enum class Mode { image, fail, stall, garbage };

    TileServer();

    QString urlTemplate() const;
    // Answers of every tile from now on, unless a tile has its own mode.
    void setMode(Mode mode) { m_mode = mode; }
    // The next `times` requests of a tile get `mode` (all of them when times < 0).
    void setTileMode(const map::TileId &tile, Mode mode, int times = -1);
    void setColour(QColor colour) { m_colour = colour; }

    int requests() const { return m_requests; }
    int requests(const map::TileId &tile) const { return m_perTile.value(tile); }
    QSet<QByteArray> userAgents() const { return m_userAgents; }
    int stalled() const { return m_stalled; }
    // Stalled requests whose connection the client closed.
    int stalledClosed() const { return m_stalledClosed; }

    // A PNG of one colour, the size of a tile.
    static QByteArray png(QColor colour);

private:
    void serve(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QByteArray &path);

    QTcpServer m_server;
    Mode m_mode = Mode::image;
    QHash<map::TileId, std::pair<Mode, int>> m_tileModes;
    QColor m_colour = Qt::white;
    int m_requests = 0;
    QHash<map::TileId, int> m_perTile;
    QSet<QByteArray> m_userAgents;
    int m_stalled = 0;
    int m_stalledClosed = 0;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

} // namespace moxil::test
