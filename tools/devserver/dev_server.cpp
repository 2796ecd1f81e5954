#include "dev_server.h"

#include "demo_routes.h"
#include "demo_world.h"
#include "tile_renderer.h"

#include "support/fake_backend.h"

#include <QDateTime>
#include <QHostAddress>
#include <QHttpServer>
#include <QTcpServer>
#include <QTimer>

#include <stdexcept>

namespace moxil::devserver {

DevServer::DevServer(quint16 port, QObject *parent)
    : QObject(parent)
    , m_backend(std::make_unique<moxil::test::FakeBackend>())
    , m_tiles(std::make_unique<TileRenderer>())
{
    // The backend starts on an ephemeral port, which tests want. A fixed port is one more listener on the same
    // server; the ephemeral one is then closed, so the server answers on the chosen port only.
    m_port = m_backend->port();
    if (port != 0) {
        QHttpServer &server = m_backend->server();
        const QList<QTcpServer *> ephemeral = server.servers();
        if (server.listen(QHostAddress::LocalHost, port) != port)
            throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
        for (QTcpServer *listener : ephemeral)
            listener->close();
        m_port = port;
    }

    m_world = std::make_unique<DemoWorld>(*m_backend, QDateTime::currentDateTimeUtc());
    installDemoRoutes(*m_backend, *m_world);
    installPointRoutes(*m_backend, *m_world);
    installTileRoute(*m_backend, *m_tiles);
    installChatDemo(*m_backend, *m_world, this);
    installChatInfoDemo(*m_backend, *m_world);
    installAccountDemoRoutes(*m_backend, *m_world);
    installChatAdminDemo(*m_backend, *m_world);
    installPointEditDemo(*m_backend, *m_world);
    installChatsListDemo(*m_backend, *m_world);

    // The backend records every request and socket frame for tests to inspect; a long-running server forgets
    // them.
    auto *trim = new QTimer(this);
    connect(trim, &QTimer::timeout, this, [this] {
        m_backend->clearRequests();
        m_backend->clearSocketFrames();
    });
    trim->start(60 * 1000);
}

DevServer::~DevServer()
{
    // The routes refer to the world and the tiles: the backend goes first.
    m_backend.reset();
}

QString DevServer::apiBaseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/api").arg(m_port);
}

QString DevServer::tileUrlTemplate() const
{
    return QStringLiteral("http://127.0.0.1:%1/tiles/{z}/{x}/{y}.png").arg(m_port);
}

} // namespace moxil::devserver
