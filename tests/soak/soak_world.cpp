/*
 * Simulates the backend's record for the soak test on top of FakeBackend. It adds routes for sync,
 * chat lookup, envelope acknowledgement and the client's own sends, plus methods the test calls to
 * post, delete and encrypt messages. Every event takes its time from now(), which never repeats.
 * Events are recorded in m_live, m_deletions and m_senders, which syncAnswer filters by the since
 * time, and are also pushed to the user's sockets. Envelopes stay in m_pendingEnvelopes until the
 * client deletes them, and are pushed again whenever a register_user frame arrives.
 */
#include "soak_world.h"

#include "core/utils/date_time.h"

#include <QDateTime>
#include <QMetaObject>

#include <algorithm>

namespace moxil::test {

using nlohmann::json;

namespace {

// What a QString's characters cost on the heap: the shared header, the UTF-16 units and malloc's own word,
// in 16-byte steps.
std::int64_t stringBytes(const QString &text)
{
    // Empty strings count as nothing toward the estimate.
    if (text.isEmpty())
        return 0;
    // For example, capacity 5 gives 16 + 12 + 8 = 36; adding 15 gives 51, and the integer division
    // and multiply round that to 48.
    return (16 + 2 * (text.capacity() + 1) + 8 + 15) / 16 * 16;
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

QString isoMillis(std::int64_t micros)
{
    // The division drops the sub-millisecond part: 1,234,567 microseconds become 1,234 ms, which
    // is the floor the header promises for sync_at.
    return QDateTime::fromMSecsSinceEpoch(micros / 1000, Qt::UTC).toString(Qt::ISODateWithMs);
}

json chatJson(std::int64_t id, int type)
{
    // Every chat is owned by user 1 and named after its id, so id 40 becomes "Chat 40".
    return { { "id", id }, { "name", "Chat " + std::to_string(id) }, { "owner_id", 1 }, { "type", type } };
}

} // namespace

SoakWorld::SoakWorld(FakeBackend &backend, std::int64_t userId, QList<std::int64_t> groupChats)
    : m_backend(backend)
    , m_userId(userId)
    , m_chats(std::move(groupChats))
{
    m_backend.route("GET", QStringLiteral("/sync"), [this](const RecordedRequest &request, const auto &) {
        const QString since = request.query.queryItemValue(QStringLiteral("since"), QUrl::FullyDecoded);
        Reply reply = Reply::json(200, { { "data", syncAnswer(since) } });
        // The signal is queued rather than emitted here, so its slots run on a later pass of the
        // event loop, not inside the route handler.
        QMetaObject::invokeMethod(this, &SoakWorld::syncAnswered, Qt::QueuedConnection);
        return reply;
    });
    m_backend.route("GET", QStringLiteral("/chats/([0-9]+)"), [this](const RecordedRequest &, const auto &match) {
        const std::int64_t id = match.captured(1).toLongLong();
        // Only the configured group chats and the direct chat exist; any other id gets a 404.
        if (id != directChat && !m_chats.contains(id))
            return Reply::json(404, { { "error", "Chat not found" } });
        // Type 4 marks the direct chat and type 1 the group chats, the same types syncAnswer
        // lists.
        return Reply::json(200, { { "data", chatJson(id, id == directChat ? 4 : 1) } });
    });
    m_backend.route("DELETE", QStringLiteral("/messages/encrypted/envelopes/([0-9]+)"),
        [this](const RecordedRequest &, const auto &match) {
            // erase returns how many entries it removed, so a second acknowledgement of the same
            // envelope gets a 404 and is not counted again.
            if (m_pendingEnvelopes.erase(match.captured(1).toLongLong()) == 0)
                return Reply::json(404, { { "error", "Envelope not found" } });
            ++m_acknowledged;
            return Reply::json(200, json::object());
        });
    // The client's own messages: stored and broadcast to the chat, the sender's devices included.
    m_backend.route("POST", QStringLiteral("/messages"), [this](const RecordedRequest &request, const auto &) {
        const json &body = request.body;
        if (!body.is_object() || !body.contains("chat_id") || !body.contains("content"))
            return Reply::json(400, { { "error", "Bad message" } });
        const QString chatId = QString::fromStdString(body.at("chat_id").get<std::string>());
        // The "own" prefix keeps the client's messages apart from "m" and "dm" ids, and the shared
        // counter means no two ids repeat.
        const QString id = QStringLiteral("own%1").arg(m_nextId++);
        const Stored stored { chatId, QString::fromStdString(body.at("content").get<std::string>()), now() };
        m_live[id] = stored;
        m_senders[id] = m_userId;
        ++m_sentByClient;
        const json message = messageJson(id, stored, m_userId);
        m_backend.pushJsonTo(m_userId, { { "type", "new_message" }, { "data", message } });
        return Reply::json(201, { { "data", message } });
    });
    // A new connection registers its user: the envelopes still waiting are offered again.
    QObject::connect(&m_backend, &FakeBackend::socketFrameReceived, this, [this] {
        bool registered = false;
        // This scans every frame buffered so far. They are cleared right after, so no frame is
        // looked at twice.
        for (const FakeBackend::SocketFrame &frame : m_backend.socketFrames())
            registered = registered || (frame.json.is_object() && frame.json.value("type", "") == "register_user");
        m_backend.clearSocketFrames();
        // Several register frames in one batch still lead to only one round of offers.
        if (registered)
            offerAgain();
    });
}

std::int64_t SoakWorld::now()
{
    // Strictly increasing, so that every event has a time of its own.
    m_lastNow = std::max(m_lastNow + 1, DateTime::now().toUtc().micros());
    return m_lastNow;
}

json SoakWorld::messageJson(const QString &id, const Stored &message, std::int64_t senderId) const
{
    // sent_at comes from the same microsecond createdAt that syncAnswer filters on.
    const QString sentAt = DateTime::fromMicros(message.createdAt, true).toIsoString();
    return { { "id", utf8(id) }, { "chat_id", utf8(message.chatId) }, { "sender_id", senderId },
        { "content", utf8(message.content) }, { "type", "text" }, { "sent_at", utf8(sentAt) } };
}

QString SoakWorld::postMessage(std::int64_t chatId, std::int64_t senderId, const QString &content)
{
    const QString id = QStringLiteral("m%1").arg(m_nextId++);
    const Stored stored { QString::number(chatId), content, now() };
    m_live[id] = stored;
    m_senders[id] = senderId;
    // The push goes only to m_userId; senderId appears only as the message's sender_id.
    m_backend.pushJsonTo(m_userId, { { "type", "new_message" }, { "data", messageJson(id, stored, senderId) } });
    return id;
}

bool SoakWorld::deleteMessage(const QString &id)
{
    const auto it = m_live.find(id);
    if (it == m_live.end())
        return false;
    const QString chatId = it->second.chatId;
    m_live.erase(it);
    // Entries are appended in now() order, so m_deletions stays sorted by time.
    m_deletions.emplace_back(id, now());
    // m_deletedIds keeps the id after it has left m_live, and a second delete of it returns false
    // above.
    m_deletedIds.insert(id);
    m_backend.pushJsonTo(m_userId,
        { { "type", "delete_message" }, { "data", { { "message_id", utf8(id) }, { "chat_id", utf8(chatId) } } } });
    return true;
}

QString SoakWorld::postEncrypted(int cipherType, const QString &ciphertext, const QString &plaintext)
{
    const QString id = QStringLiteral("dm%1").arg(m_nextId++);
    const std::int64_t envelopeId = m_nextEnvelope++;
    const Stored stored { QString::number(directChat), plaintext, now() };
    json message = messageJson(id, stored, otherUser);
    // The pushed message has no content or type, only the envelope's ciphertext; the plaintext is
    // kept only in m_live for the final check.
    message.erase("content");
    message.erase("type");
    json data = { { "chat_id", directChat }, { "message", message },
        { "envelopes",
            { { { "id", envelopeId }, { "recipient_device_id", myDeviceRowId }, { "sender_device_id", otherDevice },
                { "cipher_type", cipherType }, { "ciphertext", utf8(ciphertext) } } } } };
    // Envelope ids only increase, so the std::map's order is the order they were sent, and
    // offerAgain replays them in that order.
    m_pendingEnvelopes[envelopeId] = data;
    // Not in the change set: direct messages travel only as envelopes. Never deleted here.
    m_live[id] = stored;
    m_senders[id] = otherUser;
    m_backend.pushJsonTo(m_userId, { { "type", "new_encrypted_message" }, { "data", std::move(data) } });
    return id;
}

void SoakWorld::offerAgain()
{
    // Each round pushes every envelope still pending and counts each push, so three pending
    // envelopes and two registrations make six offers.
    for (const auto &[envelopeId, data] : m_pendingEnvelopes) {
        ++m_offersAgain;
        m_backend.pushJsonTo(m_userId, { { "type", "new_encrypted_message" }, { "data", data } });
    }
}

json SoakWorld::syncAnswer(const QString &sinceText)
{
    const auto since = DateTime::parseIso(sinceText);
    // A missing or unparsable since becomes 0, which answers the whole history.
    const std::int64_t from = since ? since->micros() : 0;
    // The answer's time, floored to the millisecond: whatever happens later in that millisecond is in the
    // next window.
    const std::int64_t at = now();
    json chats = json::array();
    // Every chat, group or direct, is listed in each answer, whatever since is.
    for (const std::int64_t id : std::as_const(m_chats))
        chats.push_back(chatJson(id, 1));
    chats.push_back(chatJson(directChat, 4));
    json messages = json::array();
    for (const auto &[id, message] : m_live) {
        // Direct messages are left out by their "dm" prefix, because they reach the client only as
        // envelopes.
        if (message.createdAt >= from && !id.startsWith(QLatin1String("dm")))
            messages.push_back(messageJson(id, message, m_senders.value(id)));
    }
    json deleted = json::array();
    // The test is inclusive like the one for messages, so a deletion at exactly the previous
    // window's start is repeated rather than missed.
    for (const auto &[id, time] : m_deletions) {
        if (time >= from)
            deleted.push_back(utf8(id));
    }
    m_lastSyncAt = isoMillis(at);
    ++m_syncAnswers;
    return { { "chats", std::move(chats) }, { "messages", std::move(messages) },
        { "deleted_message_ids", std::move(deleted) }, { "sync_at", utf8(m_lastSyncAt) } };
}

std::int64_t SoakWorld::bookkeepingKb() const
{
    // Node sizes of this platform's containers, rounded up: a map node (tree links, the key, Stored) is
    // about 128 bytes, a hash entry about 48 with its share of the spans, a vector element 32.
    std::int64_t bytes = 0;
    // For example, ids and strings with capacities 3, 10 and 2 cost 128 + 32 + 48 + 32 = 240
    // bytes.
    for (const auto &[id, message] : m_live)
        bytes += 128 + stringBytes(id) + stringBytes(message.content) + stringBytes(message.chatId);
    bytes += qint64(m_senders.size()) * 48; // the ids are shared with m_live or m_deletions
    // This counts capacity, not size, because the vector's spare slots are allocated too.
    bytes += qint64(m_deletions.capacity()) * 32;
    for (const auto &[id, time] : m_deletions)
        bytes += stringBytes(id);
    bytes += qint64(m_deletedIds.size()) * 48;
    // The integer division drops the last partial kilobyte.
    return bytes / 1024;
}

QStringList SoakWorld::liveIdsIn(const QString &chatId) const
{
    QStringList ids;
    // This is a linear scan over every live message, not an index lookup.
    for (const auto &[id, message] : m_live)
        if (message.chatId == chatId)
            ids.append(id);
    return ids;
}

} // namespace moxil::test
