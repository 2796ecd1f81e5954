#pragma once

// The one real-time link to the backend: a plain web socket beside the REST interface. It opens with the
// bearer token, reconnects with a growing delay (2 s doubling to 30 s) until disconnect(), tells the backend
// who is signed in and which chat is open, and publishes every decoded frame on `events`.
//
// Every frame, both ways, is one JSON text {"type": ..., "data": ...}. Nothing is sent over this link but
// "register_user", "join_chat" and "leave_chat"; messages go over REST.

#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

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

signals:
    // One decoded frame: an object with "type" (absent when the frame had none) and "data". Listeners connect
    // with a context object; the signal lives as long as the instance, across sign-outs.
    void events(const nlohmann::json &event);
    // Emitted on every successful open of the connection, the first one and each reconnect.
    void connected();

private:
    ApiDataSource &m_api;
};

} // namespace moxil
