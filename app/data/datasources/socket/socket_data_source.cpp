#include "data/datasources/socket/socket_data_source.h"
#include "core/utils/log_categories.h"

#include "core/constants/api_config.h"
#include "core/utils/background_task.h"
#include "core/utils/errors.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/reply_body.h"

#include <QCoroTask>
#include <QDebug>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

#include <algorithm>
#include <utility>

namespace moxil {

namespace {

constexpr int minReconnectDelay = 2;
constexpr int maxReconnectDelay = 30;
// A closed connection waits this long for the server's half of the close handshake before it is freed.
constexpr int closeGraceMs = 5000;

void log(const QString &line)
{
    qCDebug(socketLog).noquote() << line;
}

} // namespace

struct SocketDataSource::Attempt {
    static QCoro::Task<void> run(QPointer<SocketDataSource> self, quint64 attempt)
    {
        const auto current = [&self, attempt] { return self && self->m_attempt == attempt; };
        std::optional<QString> token;
        QString failure;
        try {
            QCoro::Task<std::optional<QString>> read = self->m_api.getToken();
            token = co_await std::move(read);
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        // disconnect() or a newer attempt took over while the token was read.
        if (!current())
            co_return;
        if (!failure.isNull()) {
            log(QStringLiteral("Failed to connect to WebSocket: ") + failure);
            self->_onDisconnected();
            co_return;
        }
        if (!token || token->isEmpty()) {
            self->m_connecting = false;
            co_return;
        }
        self->open(*token);
    }
};

SocketDataSource::SocketDataSource(ApiDataSource &api, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_reconnectTimer(new QTimer(this))
{
    m_reconnectTimer->setSingleShot(true);
    QObject::connect(m_reconnectTimer, &QTimer::timeout, this, [this] {
        if (!m_stopped)
            _doConnect();
    });
}

SocketDataSource::~SocketDataSource()
{
    // Not a disconnect() the server should wait for: the process or the registry is going away.
    if (m_connection)
        QObject::disconnect(m_connection, nullptr, this, nullptr);
}

QUrl SocketDataSource::socketAddress(const QString &baseUrl)
{
    // Worked on the URL's parts, not on its text: as text, "https://api.moxil.app/api" holds "/api" in its
    // host too ("//api."), and a query may hold "http://" or "/api" of its own.
    QUrl url(baseUrl);
    if (url.scheme() == QLatin1String("https"))
        url.setScheme(QStringLiteral("wss"));
    else if (url.scheme() == QLatin1String("http"))
        url.setScheme(QStringLiteral("ws"));
    if (!baseUrl.contains(QLatin1String("/socket.io"))) {
        QString path = url.path(QUrl::FullyEncoded);
        path.replace(QLatin1String("/api"), QLatin1String("/api/socket.io"));
        url.setPath(path, QUrl::TolerantMode);
    }
    return url;
}

QUrl SocketDataSource::socketUrl(const QString &baseUrl, const QString &token)
{
    QUrl url = socketAddress(baseUrl);
    QUrlQuery query(url);
    // Encoded here as a whole value: QUrlQuery alone would leave "+" and "/" as they are.
    query.addQueryItem(QStringLiteral("token"), QString::fromLatin1(QUrl::toPercentEncoding(token)));
    url.setQuery(query);
    return url;
}

void SocketDataSource::connect()
{
    m_stopped = false;
    if (!m_connected && !m_connecting)
        _doConnect();
}

void SocketDataSource::disconnect()
{
    m_stopped = true;
    ++m_attempt;
    m_reconnectTimer->stop();
    dropConnection(true);
    m_connected = false;
    m_connecting = false;
}

void SocketDataSource::registerUser(qint64 userId)
{
    m_userId = userId;
    if (m_connected)
        _send("register_user", {{"user_id", userId}});
}

void SocketDataSource::joinChat(const QString &chatId)
{
    m_currentRoom = chatId;
    if (m_connected)
        _send("join_chat", {{"chatId", chatId.toStdString()}});
}

void SocketDataSource::leaveChat(std::optional<QString> chatId)
{
    const std::optional<QString> chat = chatId ? chatId : m_currentRoom;
    if (!chat)
        return;
    if (m_currentRoom == chat)
        m_currentRoom.reset();
    if (m_connected)
        _send("leave_chat", {{"chatId", chat->toStdString()}});
}

bool SocketDataSource::isConnected() const
{
    return m_connected;
}

bool SocketDataSource::isReconnectPending() const
{
    return m_reconnectTimer->isActive();
}

void SocketDataSource::setReconnectInterval(ReconnectInterval interval)
{
    m_reconnectInterval = std::move(interval);
}

void SocketDataSource::_doConnect()
{
    m_reconnectTimer->stop();
    if (m_stopped)
        return;
    m_connecting = true;
    startDetached(Attempt::run(this, ++m_attempt), QStringLiteral("Failed to connect to WebSocket"));
}

void SocketDataSource::open(const QString &token)
{
    const QString baseUrl = ApiConfig::baseUrl();
    log(QStringLiteral("Connecting to WebSocket: ") + socketAddress(baseUrl).toString());

    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_connection = socket;
    // Every report of this connection is ignored once it is no longer the current one.
    QObject::connect(socket, &QWebSocket::connected, this, [this, socket] {
        if (socket == m_connection)
            onOpened();
    });
    QObject::connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &frame) {
        if (socket == m_connection)
            _handleMessage(frame);
    });
    QObject::connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, [this, socket] {
        if (socket != m_connection)
            return;
        // Before the open report this is the opening failing; after it, the stream breaking.
        onFailed((m_connected ? QStringLiteral("WebSocket error: ") : QStringLiteral("WebSocket ready error: "))
                 + socket->errorString());
    });
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        if (socket == m_connection)
            onFailed(QStringLiteral("WebSocket connection closed"));
    });
    socket->open(socketUrl(baseUrl, token));
}

void SocketDataSource::onOpened()
{
    if (m_stopped) {
        // Opened after disconnect(): nothing may keep it open.
        dropConnection(true);
        m_connected = false;
        m_connecting = false;
        return;
    }
    log(QStringLiteral("Connected to WebSocket"));
    m_connected = true;
    m_connecting = false;
    m_reconnectDelay = minReconnectDelay;
    if (m_userId)
        _send("register_user", {{"user_id", *m_userId}});
    if (m_currentRoom)
        _send("join_chat", {{"chatId", m_currentRoom->toStdString()}});
    emit connected();
}

void SocketDataSource::onFailed(const QString &line)
{
    log(line);
    _onDisconnected();
}

void SocketDataSource::_onDisconnected()
{
    m_connected = false;
    m_connecting = false;
    // The connection reports its end once (cancel-on-error): an error and the close that follows it must
    // not schedule twice.
    dropConnection(false);
    if (!m_stopped)
        _scheduleReconnect();
}

void SocketDataSource::_scheduleReconnect()
{
    m_reconnectTimer->stop();
    log(QStringLiteral("Scheduling WebSocket reconnect in %1 seconds").arg(m_reconnectDelay));
    const std::chrono::milliseconds interval =
        m_reconnectInterval ? m_reconnectInterval(m_reconnectDelay) : std::chrono::seconds(m_reconnectDelay);
    m_reconnectTimer->start(interval);
    m_reconnectDelay = std::clamp(m_reconnectDelay * 2, minReconnectDelay, maxReconnectDelay);
}

void SocketDataSource::_handleMessage(const QString &frame)
{
    try {
        // The same bounded, lenient reading as REST replies: a frame nested without end fails here instead of
        // overflowing the stack when its payload is copied.
        const nlohmann::json decoded = replybody::decode(frame.toUtf8());
        if (!decoded.is_object())
            throw FormatError("the frame is not a JSON object");
        nlohmann::json event = nlohmann::json::object();
        QString type = QStringLiteral("null");
        if (const auto it = decoded.find("type"); it != decoded.end() && !it->is_null()) {
            if (!it->is_string())
                throw FormatError("\"type\" is not text");
            event["type"] = *it;
            type = QString::fromStdString(it->get<std::string>());
        }
        // JSON objects already have text keys and lists are values: "data" is published as decoded.
        const auto data = decoded.find("data");
        event["data"] = data == decoded.end() ? nlohmann::json() : *data;
        log(QStringLiteral("Received WebSocket message: type=") + type);
        // Listeners run from the event loop, not inside the frame's own handling.
        QMetaObject::invokeMethod(
            this, [this, event = std::move(event)] { emit events(event); }, Qt::QueuedConnection);
    } catch (const std::exception &error) {
        log(QStringLiteral("Error handling message: ") + QString::fromUtf8(error.what()));
    }
}

void SocketDataSource::_send(const char *type, const nlohmann::json &data)
{
    if (!m_connection)
        return;
    const nlohmann::ordered_json frame = {{"type", type}, {"data", data}};
    m_connection->sendTextMessage(QString::fromStdString(frame.dump()));
}

void SocketDataSource::dropConnection(bool close)
{
    QWebSocket *socket = std::exchange(m_connection, nullptr);
    if (!socket)
        return;
    QObject::disconnect(socket, nullptr, this, nullptr);
    if (close && socket->state() == QAbstractSocket::ConnectedState) {
        QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(closeGraceMs, socket, &QObject::deleteLater);
        socket->close();
    } else {
        if (close)
            socket->abort();
        socket->deleteLater();
    }
}

} // namespace moxil
