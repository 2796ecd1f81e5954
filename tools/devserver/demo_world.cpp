// The demo world's look-ups and the JSON forms its routes answer with.

#include "demo_world.h"

#include "support/fake_backend.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace moxil::devserver {

namespace {

// Converts through toStdString, which encodes UTF-8, the form the JSON values hold.
std::string utf8(const QString &text)
{
    return text.toStdString();
}

// An empty text becomes JSON null rather than "", so optional fields such as description and
// username read as absent.
json textOrNull(const QString &text)
{
    return text.isEmpty() ? json() : json(utf8(text));
}

// The chat list's preview of a message: media by kind, long texts cut at 100 characters.
QString preview(const DemoMessage &message)
{
    // Image and video messages get fixed labels whatever their content holds.
    if (message.type == QLatin1String("image"))
        return QStringLiteral("\U0001F4F7 Photo");
    if (message.type == QLatin1String("video"))
        return QStringLiteral("\U0001F3A5 Video");
    // Only text is cut: 101 characters become the first 100 plus one appended character, and
    // exactly 100 stay whole. Any other type returns its content unchanged at any length.
    if (message.type == QLatin1String("text") && message.content.size() > 100)
        return message.content.left(100) + QChar(0x2026);
    return message.content;
}

} // namespace

std::string isoUtc(const QDateTime &at)
{
    // The value is converted to UTC first, so a local-time QDateTime still comes out in UTC form.
    return utf8(at.toUTC().toString(Qt::ISODateWithMs));
}

// ---- Grid ----

json DemoSquare::vertices() const
{
    // Cell k spans from (k-1)/100 to k/100 degrees. For example, latCell 5944 gives a south edge
    // of 59.43 and a north edge of 59.44.
    const double south = (latCell - 1) / 100.0;
    const double north = latCell / 100.0;
    const double west = (lngCell - 1) / 100.0;
    const double east = lngCell / 100.0;
    return json::array({ json::array({ south, west }), json::array({ south, east }), json::array({ north, east }),
        json::array({ north, west }) });
}

// Subtracting 1e-9 before ceil keeps a value on a cell's north or east edge in that cell. For
// example, 59.44 gives 5944 and not 5945, while 59.435 gives 5943.5, then 5944, whose latitude()
// is (59440 - 5) / 1000 = 59.435.
int DemoSquare::cellOf(double degrees)
{
    // A product that lands a hair above a whole number (40.71 * 100 = 4071.0000000000005) names that cell.
    return int(std::ceil(degrees * 100.0 - 1e-9));
}

const DemoMember *DemoChat::member(qint64 userId) const
{
    // Linear scan. The returned pointer points into members, so it stays valid only while that
    // list is not changed.
    for (const DemoMember &member : members) {
        if (member.userId == userId)
            return &member;
    }
    return nullptr;
}

// ---- Look-ups ----

QList<const DemoChat *> DemoWorld::chatsOf(qint64 userId)
{
    // A chat is kept when the user has a member entry in it.
    QList<const DemoChat *> result;
    for (const DemoChat &chat : m_chats) {
        if (chat.member(userId))
            result.append(&chat);
    }
    // Messages are stored oldest first, so the last one holds the latest time; a chat with none
    // falls back to its creation time. messages() uses std::map's operator[], which adds an empty
    // list for a chat that had none.
    const auto lastActivity = [this](const DemoChat *chat) {
        const QList<DemoMessage> &chatMessages = messages(chat->id);
        return chatMessages.isEmpty() ? chat->createdAt : chatMessages.constLast().sentAt;
    };
    // Using > puts the newest first; stable_sort keeps m_chats order for equal times.
    std::stable_sort(result.begin(), result.end(),
        [&](const DemoChat *a, const DemoChat *b) { return lastActivity(a) > lastActivity(b); });
    return result;
}

DemoChat *DemoWorld::chatById(qint64 id)
{
    for (DemoChat &chat : m_chats) {
        if (chat.id == id)
            return &chat;
    }
    return nullptr;
}

DemoChat *DemoWorld::chatByKey(const QString &key)
{
    // An anchored match of 1 to 18 digits always fits in qint64, so such keys are read as ids. A
    // 19-digit key falls through to the username search.
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("\\d{1,18}")));
    if (digits.match(key).hasMatch())
        return chatById(key.toLongLong());
    // One leading '@' is dropped, so "@name" and "name" find the same chat.
    const QString name = key.startsWith(QLatin1Char('@')) ? key.mid(1) : key;
    for (DemoChat &chat : m_chats) {
        // Chats without a username are skipped, so an empty key never matches one; the comparison
        // ignores case.
        if (!chat.username.isEmpty() && chat.username.compare(name, Qt::CaseInsensitive) == 0)
            return &chat;
    }
    return nullptr;
}

DemoMessage *DemoWorld::messageById(qint64 id)
{
    // Searches every chat's list in ascending chat-id order and returns the first message with the
    // id.
    for (auto &[chatId, list] : m_messages) {
        for (DemoMessage &message : list) {
            if (message.id == id)
                return &message;
        }
    }
    return nullptr;
}

DemoPoint *DemoWorld::pointById(qint64 id)
{
    for (DemoPoint &point : m_points) {
        // A point without an "id" field reads as 0.
        if (point.fields.value("id", qint64(0)) == id)
            return &point;
    }
    return nullptr;
}

std::pair<DemoChat *, DemoSquare *> DemoWorld::squareAt(int latCell, int lngCell)
{
    // Returns the first chat, in list order, holding the cell, together with its square, so
    // callers can reach the owner.
    for (DemoChat &chat : m_chats) {
        for (DemoSquare &square : chat.squares) {
            if (square.latCell == latCell && square.lngCell == lngCell)
                return { &chat, &square };
        }
    }
    return { nullptr, nullptr };
}

DemoMessage &DemoWorld::addMessage(qint64 chatId, qint64 senderId, const QString &content, const QString &type)
{
    // operator[] creates the list the first time a chat gets a message.
    QList<DemoMessage> &list = m_messages[chatId];
    DemoMessage message;
    // Ids rise by one per call, starting from 1000.
    message.id = m_nextMessageId++;
    message.chatId = chatId;
    message.senderId = senderId;
    message.content = content;
    message.type = type;
    // Stamped now, so the chat moves to the front of chatsOf.
    message.sentAt = QDateTime::currentDateTimeUtc();
    list.append(std::move(message));
    // A reference into the stored list; it stays valid only until that list changes.
    return list.last();
}

// ---- The wallet and the free cells ----

void DemoWorld::setNoFunds(bool noFunds)
{
    m_noFunds = noFunds;
    // Turning the mode on zeroes the balance and mirrors it into the account's user object, so
    // user reads agree. Turning it off leaves the balance at 0.
    if (noFunds) {
        m_balance = 0;
        m_backend.accountById(m_demoUserId)->user["balance"] = m_balance;
    }
}

bool DemoWorld::charge(qint64 amount, const char *type, const QString &description, std::optional<qint64> relatedId)
{
    // Nothing changes on refusal. An amount equal to the balance is accepted and leaves 0.
    if (m_noFunds || amount > m_balance)
        return false;
    m_balance -= amount;
    m_backend.accountById(m_demoUserId)->user["balance"] = m_balance;
    // The new id is one above the largest existing id, and at least 600. For example, ids 600 and
    // 603 give 604, and an empty list gives 600.
    qint64 id = 600;
    for (const json &transaction : m_transactions)
        id = std::max(id, transaction.value("id", qint64(0)) + 1);
    // Prepended so the newest booking is first. The amount is stored negative, and
    // related_entity_id is null without a related id.
    m_transactions.prepend(json { { "id", id }, { "user_id", m_demoUserId }, { "amount", -amount }, { "type", type },
        { "description", utf8(description) }, { "timestamp", isoUtc(QDateTime::currentDateTimeUtc()) },
        { "related_entity_id", relatedId ? json(*relatedId) : json() } });
    return true;
}

std::optional<QDateTime> DemoWorld::freeCellImmunity(int latCell, int lngCell) const
{
    const auto found = m_freeCellImmunity.find({ latCell, lngCell });
    // An entry whose time has passed, or equals now, reads as no immunity; it stays in the map.
    if (found == m_freeCellImmunity.end() || found->second <= QDateTime::currentDateTimeUtc())
        return std::nullopt;
    return found->second;
}

// ---- JSON forms ----

json DemoWorld::userJson(qint64 userId) const
{
    const auto *account = m_backend.accountById(userId);
    return account ? account->user : json();
}

json DemoWorld::senderJson(qint64 userId) const
{
    const json user = userJson(userId);
    // An unknown user still yields a sender object carrying just the id.
    if (user.is_null())
        return { { "id", userId } };
    json sender = json::object();
    // Keys the user object lacks are set to null, so a known sender always carries all eleven
    // keys.
    for (const char *key : { "id", "name", "username", "avatar_url", "avatar_emoji", "avatar_color", "bio",
             "reputation_score", "trust_level", "is_verified", "is_local" }) {
        sender[key] = user.value(key, json());
    }
    return sender;
}

json DemoWorld::chatJson(const DemoChat &chat, qint64 viewerId) const
{
    // Uses find instead of messages(), because this method is const and must not insert; a chat
    // without messages reads a local empty list.
    const auto found = m_messages.find(chat.id);
    const QList<DemoMessage> empty;
    const QList<DemoMessage> &messages = found == m_messages.end() ? empty : found->second;

    json squares = json::array();
    for (const DemoSquare &square : chat.squares) {
        squares.push_back({ { "id", square.id }, { "latitude", square.latitude() }, { "longitude", square.longitude() },
            { "level", square.level }, { "chat_id", chat.id }, { "created_at", isoUtc(square.createdAt) },
            { "last_checkin", square.lastCheckin ? json(isoUtc(*square.lastCheckin)) : json() },
            { "vertices", square.vertices() } });
    }
    json pinned = json::array();
    // Walks backwards, so pinned messages are listed newest first.
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        if (it->isPinned)
            pinned.push_back(messageJson(*it));
    }
    const QDateTime updatedAt = messages.isEmpty() ? chat.createdAt : messages.constLast().sentAt;

    // The unread count is shown only to the demo user, and direct chats never allow points
    // whatever allowPoints holds.
    json result = { { "id", chat.id }, { "name", utf8(chat.name) }, { "description", textOrNull(chat.description) },
        { "icon", utf8(chat.icon) }, { "color", utf8(chat.color) }, { "level", chat.level }, { "type", chat.type },
        { "owner_id", chat.ownerId }, { "message_ttl_days", chat.messageTtlDays },
        { "username", textOrNull(chat.username) }, { "address", json() },
        { "unread_count", viewerId == m_demoUserId ? chat.unreadCount : 0 },
        { "last_message", messages.isEmpty() ? json() : json(utf8(preview(messages.constLast()))) },
        { "owner", userJson(chat.ownerId) }, { "squares", std::move(squares) }, { "polygon", json::array() },
        { "holes", json::array() }, { "member_count", chat.members.size() }, { "pinned_messages", std::move(pinned) },
        { "created_at", isoUtc(chat.createdAt) }, { "updated_at", isoUtc(updatedAt) },
        { "allow_points", chat.allowPoints && !chat.isDirect() }, { "allow_messages", chat.allowMessages },
        { "point_creation_fee", chat.pointCreationFee }, { "background", chat.background },
        { "notifications_enabled", chat.notificationsEnabled }, { "autoban_enabled", chat.autobanEnabled } };
    // A direct chat takes the peer's name, or "" when the peer is unknown.
    if (chat.isDirect()) {
        // The peer is the other side as the viewer sees it.
        qint64 peerId = chat.peerId;
        // Takes the last member who is not the viewer; when no member differs, the stored peerId
        // is used.
        for (const DemoMember &member : chat.members) {
            if (member.userId != viewerId)
                peerId = member.userId;
        }
        const json user = userJson(peerId);
        result["name"] = user.value("name", json(""));
        // A missing reputation_score defaults to 100.
        result["peer"] = { { "id", peerId }, { "username", user.value("username", json()) },
            { "name", user.value("name", json()) }, { "avatar_emoji", user.value("avatar_emoji", json()) },
            { "avatar_color", user.value("avatar_color", json()) }, { "avatar_url", json() },
            { "bio", user.value("bio", json()) }, { "reputation_score", user.value("reputation_score", 100) } };
    }
    return result;
}

json DemoWorld::actionsJson(const DemoChat &chat, qint64 viewerId) const
{
    const DemoMember *member = chat.member(viewerId);
    // Non-members are guests; they may join any chat except a direct one.
    if (!member) {
        return { { "role", "guest" }, { "can_write", false }, { "can_join", !chat.isDirect() }, { "is_banned", false },
            { "user_id", viewerId } };
    }
    // Owners and admins get the managing rights; only the owner may manage roles.
    const bool manages = member->role == QLatin1String("owner") || member->role == QLatin1String("admin");
    return { { "role", utf8(member->role) }, { "can_write", true }, { "can_join", false }, { "is_banned", false },
        { "ban_reason", json() }, { "ban_expires", json() }, { "user_id", viewerId },
        { "can_delete_messages", manages }, { "can_pin_messages", manages },
        { "can_manage_roles", member->role == QLatin1String("owner") }, { "can_manage_territory", manages },
        { "can_create_map_points", !chat.isDirect() }, { "can_block_users", manages }, { "can_remove_users", manages },
        { "can_manage_banned", manages } };
}

json DemoWorld::messageJson(const DemoMessage &message) const
{
    json reactions = json::array();
    for (const DemoReaction &reaction : message.reactions) {
        reactions.push_back({ { "message_id", message.id }, { "user_id", reaction.userId },
            { "emoji", utf8(reaction.emoji) }, { "created_at", isoUtc(reaction.createdAt) } });
    }
    return { { "id", message.id }, { "chat_id", message.chatId }, { "sender_id", message.senderId },
        { "content", utf8(message.content) }, { "type", utf8(message.type) }, { "is_pinned", message.isPinned },
        { "sent_at", isoUtc(message.sentAt) }, { "expires_at", json() }, { "sender", senderJson(message.senderId) },
        { "reactions", std::move(reactions) },
        { "metadata", message.metadata ? json(message.metadata->dump()) : json() } };
}

json DemoWorld::pointJson(const DemoPoint &point, qint64 viewerId) const
{
    json result = point.fields;
    // The favourite flag applies only when the demo user is the viewer.
    const bool favourite = viewerId == m_demoUserId && m_favorites.contains(point.fields.value("id", qint64(0)));
    result["is_favorited"] = favourite;
    // favoritesCount counts other users, so the viewer's own favourite adds one.
    result["favorites_count"] = point.favoritesCount + (favourite ? 1 : 0);
    const qint64 chatId = point.fields.value("chat_id", qint64(0));
    // A point whose chat_id matches no chat gets no "chat" key.
    for (const DemoChat &chat : m_chats) {
        if (chat.id == chatId) {
            result["chat"] = { { "name", utf8(chat.name) }, { "icon", utf8(chat.icon) }, { "color", utf8(chat.color) },
                { "username", textOrNull(chat.username) } };
        }
    }
    return result;
}

json DemoWorld::squareJson(const DemoChat &chat, const DemoSquare &square, qint64 viewerId) const
{
    // Now is read once, so the attack and immunity checks judge the same instant.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const bool underAttack = square.isUnderAttack(now);
    json result = { { "id", square.id }, { "latitude", square.latitude() }, { "longitude", square.longitude() },
        { "level", square.level }, { "chat_id", chat.id }, { "chat_name", utf8(chat.name) },
        { "chat_color", utf8(chat.color) }, { "chat_icon", utf8(chat.icon) }, { "vertices", square.vertices() },
        { "is_owned", chat.member(viewerId) != nullptr }, { "is_adjacent", false }, { "is_attackable", false },
        { "is_under_attack", underAttack },
        { "last_checkin", square.lastCheckin ? json(isoUtc(*square.lastCheckin)) : json() },
        { "checkin_count", square.checkinCount }, { "created_at", isoUtc(square.createdAt) } };
    if (underAttack) {
        // underAttack implies that attackExpiresAt holds a value.
        result["active_attack_expires_at"] = isoUtc(*square.attackExpiresAt);
        // The attack id is derived from the square id: square 7 gives 71.
        result["active_attack_id"] = square.id * 10 + 1;
    }
    if (square.isImmune(now))
        result["attack_immunity_until"] = isoUtc(*square.immunityUntil);
    return result;
}

json DemoWorld::memberJson(const DemoChat &chat, const DemoMember &member) const
{
    const bool manages = member.role == QLatin1String("owner") || member.role == QLatin1String("admin");
    // The member id is derived as chat id * 1000 + user id, so chat 3 and user 12 give 3012.
    // Unlike actionsJson, can_create_map_points is always true here.
    return { { "id", chat.id * 1000 + member.userId }, { "chat_id", chat.id }, { "user_id", member.userId },
        { "role", utf8(member.role) }, { "joined_at", isoUtc(member.joinedAt) }, { "user", userJson(member.userId) },
        { "can_delete_messages", manages }, { "can_pin_messages", manages },
        { "can_manage_roles", member.role == QLatin1String("owner") }, { "can_create_map_points", true },
        { "can_block_users", manages }, { "can_remove_users", manages }, { "can_manage_banned", manages } };
}

} // namespace moxil::devserver
