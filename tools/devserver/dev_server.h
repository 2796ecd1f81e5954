#pragma once

// The dev server: the fake backend on 127.0.0.1 seeded with the demo world, its routes and the tiles.

#include <QObject>
#include <QString>

#include <memory>

namespace moxil::test {
class FakeBackend;
}

namespace moxil::devserver {

class DemoWorld;
class TileRenderer;

class DevServer : public QObject {
    Q_OBJECT

public:
    // Listens on 127.0.0.1:`port`; port 0 takes a free one. Throws std::runtime_error when it cannot listen.
    explicit DevServer(quint16 port, QObject *parent = nullptr);
    ~DevServer() override;

    quint16 port() const { return m_port; }
    QString apiBaseUrl() const; // "http://127.0.0.1:<port>/api"
    QString tileUrlTemplate() const; // "http://127.0.0.1:<port>/tiles/{z}/{x}/{y}.png"

    moxil::test::FakeBackend &backend() { return *m_backend; }
    DemoWorld &world() { return *m_world; }

private:
    std::unique_ptr<moxil::test::FakeBackend> m_backend;
    std::unique_ptr<DemoWorld> m_world;
    std::unique_ptr<TileRenderer> m_tiles;
    quint16 m_port = 0;
};

} // namespace moxil::devserver
