#pragma once

// One running Moxil per user. A second start hands its deep link (or nothing, which brings the running window
// forward) to the running instance over a local socket and ends; the running instance publishes the link.
//
// The socket is per user: on Unix a socket file in the user's runtime folder (XDG_RUNTIME_DIR), on Windows a
// named pipe whose name carries the user's name. Only the owner may connect.

#include <QObject>
#include <QString>

#include <optional>

class QLocalServer;

namespace moxil {

class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(QString serverName = defaultServerName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    static QString defaultServerName();

    // Passes `link` to a running instance. True when one took it: this process should end.
    bool handOver(const std::optional<QString> &link);
    // Becomes the running instance. False when the server cannot be opened (the program then runs on without
    // receiving later links).
    bool listen();

    const QString &serverName() const { return m_serverName; }

signals:
    void linkReceived(const QString &link);
    void activationRequested(); // a second start without a link

private:
    void readConnection();

    QString m_serverName;
    QLocalServer *m_server = nullptr;
};

} // namespace moxil
