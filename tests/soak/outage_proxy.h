#pragma once

// A loopback TCP relay between the client and FakeBackend that can take the "server" away: while it is
// down, nothing listens on its port (a new connection is refused by the system) and every relayed
// connection has been cut (both ends aborted). HTTP and the web socket go through it alike, so an outage
// looks to the client like a backend that went away, not like one that answers errors.

#include <QList>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

namespace moxil::test {

class OutageProxy : public QObject {
    Q_OBJECT

public:
    explicit OutageProxy(quint16 targetPort, QObject *parent = nullptr);
    ~OutageProxy() override;

    quint16 port() const { return m_port; }
    QString baseUrl() const; // "http://127.0.0.1:<port>/api"

    // Down: stops listening and cuts every relayed connection. Up: listens on the same port again.
    void setDown(bool down);
    bool isDown() const { return m_down; }
    // Cuts every relayed connection and stays up: a drop without a refusal.
    void cutAll();

    int openPairs() const { return int(m_pairs.size()); }
    int cutConnections() const { return m_cut; }
    int acceptedConnections() const { return m_accepted; }

private:
    struct Pair {
        QTcpSocket *client = nullptr;
        QTcpSocket *upstream = nullptr;
        QByteArray pending; // what the client sent before the upstream connection stood
    };

    void accept();
    void close(Pair *pair, bool abort);
    bool listen();

    QTcpServer m_server;
    quint16 m_targetPort;
    quint16 m_port = 0;
    bool m_down = false;
    QList<Pair *> m_pairs;
    int m_cut = 0;
    int m_accepted = 0;
};

} // namespace moxil::test
