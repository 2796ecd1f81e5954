#pragma once

// The one real-time link to the backend: a plain web socket beside the REST interface. It opens with the
// bearer token, reconnects with a growing delay (2 s doubling to 30 s) until disconnect(), tells the backend
// who is signed in and which chat is open, and publishes every decoded frame on `events`.
//
// Every frame, both ways, is one JSON text {"type": ..., "data": ...}. Nothing is sent over this link but
// "register_user", "join_chat" and "leave_chat"; messages go over REST.
//
// States: stopped (the start, and after disconnect()), attempting, connected, waiting (the reconnect timer is
// armed; there is never more than one) and idle (no stored token: nothing retries until the next connect()).
// An attempt reads the token afresh, so a refreshed token is used by the next one. A connection whose attempt
// began before disconnect() never stays open: the attempt ends, or the connection is closed as it opens.
// Frames that cannot be decoded are logged and dropped; the link stays open. The token never reaches a log
// line: the address is logged without it.

#include <QObject>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <optional>

class QTimer;
class QWebSocket;

namespace moxil {

class ApiDataSource;

class SocketDataSource : public QObject {
    Q_OBJECT

public:
    explicit SocketDataSource(ApiDataSource &api, QObject *parent = nullptr);
    ~SocketDataSource() override;

    // None of these waits for the network or reports a failure.
    void connect();
    void disconnect();
    void registerUser(qint64 userId);
    void joinChat(const QString &chatId);
    void leaveChat(std::optional<QString> chatId = std::nullopt);

    bool isConnected() const;

    // The address of the link for an API base URL: scheme "ws(s)", every "/api" of the path made
    // "/api/socket.io" unless the base names "/socket.io" already; the base's own query stays. socketUrl adds
    // the token as the query value "token".
    static QUrl socketAddress(const QString &baseUrl);
    static QUrl socketUrl(const QString &baseUrl, const QString &token);

    // ---- Test seams ----
    bool isConnecting() const { return m_connecting; }
    bool isReconnectPending() const;
    // Turns a reconnect delay (seconds) into the timer's interval; by default the delay itself. A test reads
    // the delays through it and lets the timer fire at once (or never).
    using ReconnectInterval = std::function<std::chrono::milliseconds(int delaySeconds)>;
    void setReconnectInterval(ReconnectInterval interval);

signals:
    // One decoded frame: an object with "type" (absent when the frame had none) and "data", emitted queued
    // from the event loop. Listeners connect with a context object; the signal lives as long as the
    // instance, across sign-outs.
    void events(const nlohmann::json &event);
    // The link opened, the first time or after a reconnect; "register_user" and "join_chat" are already out.
    void connected();

private:
    struct Attempt; // the coroutine of one connection attempt
    friend struct Attempt;

    void _doConnect();
    void open(const QString &token);
    void onOpened();
    void onFailed(const QString &line);
    void _onDisconnected();
    void _scheduleReconnect();
    void _handleMessage(const QString &frame);
    void _send(const char *type, const nlohmann::json &data);
    // Forgets the current connection; `close` ends it with a close handshake (or aborts one still opening).
    void dropConnection(bool close);

    ApiDataSource &m_api;
    QWebSocket *m_connection = nullptr;
    std::optional<QString> m_currentRoom;
    std::optional<qint64> m_userId;
    bool m_connected = false;
    bool m_connecting = false;
    bool m_stopped = true;
    int m_reconnectDelay = 2; // seconds, 2..30
    QTimer *m_reconnectTimer = nullptr;
    ReconnectInterval m_reconnectInterval;
    quint64 m_attempt = 0; // bumped by every attempt and by disconnect(): an older attempt ends quietly
};

} // namespace moxil
