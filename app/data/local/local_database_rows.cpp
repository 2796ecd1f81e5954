// How messages, chats and points become rows and rows become values again. Chats and points keep their
// whole JSON form in data_json beside the columns that queries and updates use; on reading, a few columns
// override the stored JSON, and a row whose JSON cannot be read falls back to its columns.

#include "data/local/local_database.h"

#include "core/utils/errors.h"
#include "data/local/sql_connection.h"

#include <sqlite3.h>

#include <cstdio>

namespace moxil {

namespace {

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

// An absent value becomes SQL NULL rather than an empty string.
SqlValue optionalUtf8(const std::optional<QString> &text)
{
    return text ? SqlValue(text->toUtf8()) : SqlValue(nullptr);
}

SqlValue optionalMillis(const std::optional<DateTime> &time)
{
    return time ? SqlValue(std::int64_t(time->toMillis())) : SqlValue(nullptr);
}

// The JSON is stored as its compact dumped text, which decodedJson parses back.
SqlValue jsonText(const nlohmann::json &json)
{
    const std::string dumped = json.dump();
    return QByteArray(dumped.data(), qsizetype(dumped.size()));
}

// Gives the readable kind of a stored value for error messages; any type not listed, NULL
// included, is reported as "NULL".
const char *kindName(int type)
{
    switch (type) {
    case SQLITE_INTEGER: return "an integer";
    case SQLITE_FLOAT: return "a real";
    case SQLITE_TEXT: return "text";
    case SQLITE_BLOB: return "a blob";
    default: return "NULL";
    }
}

// Always throws FormatError, naming the kind that was found, the column, and what was expected.
[[noreturn]] void badColumn(const SqlStatement &row, int index, const char *expected)
{
    throw FormatError(QStringLiteral("Cached row holds %1 in column %2 where %3 is required")
                          .arg(QLatin1String(kindName(row.type(index))), row.columnName(index),
                               QLatin1String(expected)));
}

QString requiredText(const SqlStatement &row, const char *name)
{
    const int i = row.columnIndex(name);
    // NULL fails this check too, so a required text column that is NULL throws.
    if (row.type(i) != SQLITE_TEXT)
        badColumn(row, i, "text");
    return row.text(i);
}

std::optional<QString> optionalText(const SqlStatement &row, const char *name)
{
    const int i = row.columnIndex(name);
    // NULL is the only accepted absence; an integer or blob here throws rather than being
    // converted.
    if (row.isNull(i))
        return std::nullopt;
    if (row.type(i) != SQLITE_TEXT)
        badColumn(row, i, "text");
    return row.text(i);
}

std::int64_t requiredInt(const SqlStatement &row, const char *name)
{
    const int i = row.columnIndex(name);
    if (row.type(i) != SQLITE_INTEGER)
        badColumn(row, i, "an integer");
    return row.int64(i);
}

std::optional<std::int64_t> optionalInt(const SqlStatement &row, const char *name)
{
    const int i = row.columnIndex(name);
    if (row.isNull(i))
        return std::nullopt;
    if (row.type(i) != SQLITE_INTEGER)
        badColumn(row, i, "an integer");
    return row.int64(i);
}

double requiredReal(const SqlStatement &row, const char *name)
{
    const int i = row.columnIndex(name);
    // An integer is accepted as well, so a latitude stored as 45 reads as 45.0.
    if (row.type(i) != SQLITE_FLOAT && row.type(i) != SQLITE_INTEGER)
        badColumn(row, i, "a number");
    return row.real(i);
}

// A flag is true only when the stored value is the integer 1.
bool flag(const SqlStatement &row, const char *name)
{
    const int i = row.columnIndex(name);
    // A text "1", or an integer 2, reads as false.
    return row.type(i) == SQLITE_INTEGER && row.int64(i) == 1;
}

bool flagOrTrue(const SqlStatement &row, const char *name)
{
    const int i = row.columnIndex(name);
    // NULL counts as true, so a column added later defaults to allowed. A stored 0, or any value
    // other than integer 1, gives false.
    return row.isNull(i) || flag(row, name);
}

DateTime localTime(std::int64_t millis)
{
    return DateTime::fromMillis(millis, false);
}

// The decoded text of a column, or null when it is not text or not valid JSON.
nlohmann::json decodedJson(const SqlStatement &row, const char *name)
{
    // A type other than text, or a parse failure, gives JSON null; callers then see a value that
    // is neither an object nor an array and skip it.
    const int i = row.columnIndex(name);
    if (row.type(i) != SQLITE_TEXT)
        return nullptr;
    const std::string_view text = row.utf8(i);
    // Parsing with exceptions off returns a discarded value instead of throwing, which the next
    // line maps to null.
    nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    return value.is_discarded() ? nlohmann::json() : value;
}

// JSON text of a string, escaped as nlohmann::json writes it (UTF-8 kept as is).
void appendJsonString(QByteArray &out, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    out += '"';
    // The loop works on UTF-8 bytes: bytes from 0x80 upward are copied as they are, so multi-byte
    // characters pass through unescaped.
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

void appendJsonOptional(QByteArray &out, const std::optional<QString> &text)
{
    if (text)
        appendJsonString(out, *text);
    else
        out += "null";
}

// The cache's own form of a sender, written by hand: it is on the path of every synchronised message.
QByteArray senderJson(const MessageSender &s)
{
    QByteArray out;
    out.reserve(256);
    // The keys come in a fixed order, and absent optional fields are written as null, not left
    // out.
    out += "{\"id\":";
    out += QByteArray::number(qint64(s.id));
    out += ",\"name\":";
    appendJsonOptional(out, s.name);
    out += ",\"username\":";
    appendJsonOptional(out, s.username);
    out += ",\"avatar_url\":";
    appendJsonOptional(out, s.avatarUrl);
    out += ",\"avatar_emoji\":";
    appendJsonOptional(out, s.avatarEmoji);
    out += ",\"avatar_color\":";
    appendJsonOptional(out, s.avatarColor);
    out += ",\"reputation_score\":";
    out += QByteArray::number(qint64(s.reputationScore));
    out += ",\"trust_level\":";
    out += QByteArray::number(qint64(s.trustLevel));
    out += ",\"is_verified\":";
    out += s.isVerified ? "true" : "false";
    out += ",\"is_local\":";
    out += s.isLocal ? "true" : "false";
    out += '}';
    return out;
}

nlohmann::json jsonOptional(const std::optional<QString> &text)
{
    // A present string is converted to UTF-8 through toStdString; an absent one becomes JSON null.
    return text ? nlohmann::json(text->toStdString()) : nlohmann::json();
}

} // namespace

// ---- Messages

SqlRow LocalDatabase::_msgToRow(const Message &m)
{
    SqlRow row;
    row.columns.reserve(12);
    row.add("id", utf8(m.id));
    row.add("chat_id", utf8(m.chatId));
    row.add("sender_id", std::int64_t(m.senderId));
    row.add("content", utf8(m.content));
    row.add("type", utf8(messageTypeName(m.type)));
    row.add("is_pinned", std::int64_t(m.isPinned ? 1 : 0));
    row.add("sent_at", std::int64_t(m.sentAt.toMillis()));
    row.add("expires_at", optionalMillis(m.expiresAt));
    // With no sender, sender_json is NULL; _msgFromRow then leaves the sender empty.
    if (m.sender) {
        // The biography is left out.
        row.add("sender_json", senderJson(*m.sender));
    } else {
        row.add("sender_json", nullptr);
    }
    // An empty reaction list is stored as NULL, not as "[]"; reading NULL back leaves the
    // message's reactions at their default.
    if (m.reactions.isEmpty()) {
        row.add("reactions_json", nullptr);
    } else {
        nlohmann::json reactions = nlohmann::json::array();
        for (const MessageReaction &r : m.reactions)
            reactions.push_back(nlohmann::json(r.toJson()));
        row.add("reactions_json", jsonText(reactions));
    }
    row.add("metadata", optionalUtf8(m.metadata));
    row.add("status", utf8(messageStatusName(m.status)));
    return row;
}

Message LocalDatabase::_msgFromRow(const SqlStatement &row)
{
    Message m;
    m.id = requiredText(row, "id");
    m.chatId = requiredText(row, "chat_id");
    m.senderId = requiredInt(row, "sender_id");
    m.content = requiredText(row, "content");
    // A NULL type keeps whatever default Message has. A type name is still converted through
    // messageTypeFromName.
    if (const auto type = optionalText(row, "type"))
        m.type = messageTypeFromName(*type);
    m.isPinned = flag(row, "is_pinned");
    m.sentAt = localTime(requiredInt(row, "sent_at"));
    if (const auto expiresAt = optionalInt(row, "expires_at"))
        m.expiresAt = localTime(*expiresAt);

    // A sender or reaction list we cannot read is dropped, never the message.
    const nlohmann::json sender = decodedJson(row, "sender_json");
    if (sender.is_object()) {
        // The sender is replaced only if fromJson returns. Any std::exception from it is swallowed
        // and the message is kept without a sender.
        try {
            m.sender = MessageSender::fromJson(sender);
        } catch (const std::exception &) {
        }
    }
    const nlohmann::json reactions = decodedJson(row, "reactions_json");
    if (reactions.is_array()) {
        // The list is built aside and assigned only when every element decoded, so one bad
        // reaction drops the whole list, never a part of it.
        try {
            QList<MessageReaction> list;
            list.reserve(qsizetype(reactions.size()));
            for (const nlohmann::json &r : reactions)
                list.append(MessageReaction::fromJson(r));
            m.reactions = std::move(list);
        } catch (const std::exception &) {
        }
    }
    m.metadata = optionalText(row, "metadata");
    // An unknown status name falls back to sent, while a NULL status keeps the default of Message.
    if (const auto status = optionalText(row, "status"))
        m.status = messageStatusFromName(*status).value_or(MessageStatus::sent);
    return m;
}

// ---- Chats

SqlRow LocalDatabase::_chatToRow(const Chat &c)
{
    SqlRow row;
    row.columns.reserve(22);
    row.add("id", std::int64_t(c.id));
    row.add("name", utf8(c.name));
    row.add("description", optionalUtf8(c.description));
    row.add("icon", utf8(c.icon));
    row.add("color", utf8(c.color));
    row.add("level", std::int64_t(c.level));
    row.add("type", std::int64_t(c.type));
    row.add("owner_id", std::int64_t(c.ownerId));
    row.add("username", optionalUtf8(c.username));
    row.add("address", optionalUtf8(c.address));
    row.add("unread_count", std::int64_t(c.unreadCount));
    row.add("last_message", optionalUtf8(c.lastMessage));
    // last_message_at is filled from updatedAt, the time that chatUpsertSql compares against the
    // newest message the cache saw.
    row.add("last_message_at", std::int64_t(c.updatedAt.toMillis()));
    row.add("member_count", std::int64_t(c.memberCount));
    row.add("created_at", std::int64_t(c.createdAt.toMillis()));
    row.add("updated_at", std::int64_t(c.updatedAt.toMillis()));
    row.add("allow_points", std::int64_t(c.allowPoints ? 1 : 0));
    row.add("allow_messages", std::int64_t(c.allowMessages ? 1 : 0));
    row.add("point_creation_fee", std::int64_t(c.pointCreationFee));
    row.add("background", std::int64_t(c.background));
    row.add("notifications_enabled", std::int64_t(c.notificationsEnabled ? 1 : 0));
    row.add("data_json", jsonText(c.toJson()));
    return row;
}

Chat LocalDatabase::_chatFromRow(const SqlStatement &row)
{
    std::optional<Chat> chat;
    nlohmann::json stored = decodedJson(row, "data_json");
    if (stored.is_object()) {
        try {
            // The counters that change without a new chat value live in their columns.
            const int unread = row.columnIndex("unread_count");
            // Both column values overwrite the JSON's own. A NULL unread count becomes JSON null,
            // and fromJson decides how to read that.
            stored["unread_count"] = row.isNull(unread) ? nlohmann::json() : nlohmann::json(requiredInt(row, "unread_count"));
            stored["last_message"] = jsonOptional(optionalText(row, "last_message"));
            chat = Chat::fromJson(stored);
        } catch (const std::exception &) {
        }
    }
    // The fallback is taken when data_json is not an object or decoding threw. Here id, name,
    // created_at and updated_at are required and throw FormatError when missing; every other field
    // gets a fixed default.
    if (!chat) {
        Chat c;
        c.id = requiredInt(row, "id");
        c.name = requiredText(row, "name");
        c.description = optionalText(row, "description");
        c.username = optionalText(row, "username");
        c.address = optionalText(row, "address");
        c.lastMessage = optionalText(row, "last_message");
        c.icon = optionalText(row, "icon").value_or(QStringLiteral("chat"));
        c.color = optionalText(row, "color").value_or(QStringLiteral("#007AFF"));
        c.level = optionalInt(row, "level").value_or(1);
        c.type = optionalInt(row, "type").value_or(0);
        c.ownerId = optionalInt(row, "owner_id").value_or(0);
        c.unreadCount = optionalInt(row, "unread_count").value_or(0);
        c.memberCount = optionalInt(row, "member_count").value_or(0);
        c.pointCreationFee = optionalInt(row, "point_creation_fee").value_or(0);
        c.background = optionalInt(row, "background").value_or(0);
        c.createdAt = localTime(requiredInt(row, "created_at"));
        c.updatedAt = localTime(requiredInt(row, "updated_at"));
        c.allowPoints = flagOrTrue(row, "allow_points");
        c.allowMessages = flagOrTrue(row, "allow_messages");
        c.notificationsEnabled = flagOrTrue(row, "notifications_enabled");
        c.squares.clear();
        c.polygon.clear();
        c.holes.clear();
        c.pinnedMessages.clear();
        c.autobanEnabled = false;
        c.messageTtlDays = 1;
        c.owner.reset();
        c.peer.reset();
        chat = std::move(c);
    }
    // A message that arrived live leaves the stored chat as the backend sent it; its time lives in a column.
    if (const auto lastMessageAt = optionalInt(row, "last_message_at");
        lastMessageAt && *lastMessageAt > chat->updatedAt.toMillis())
        chat->lastMessageAt = localTime(*lastMessageAt);
    // A draft of blanks is not worth showing, though its time still orders the list.
    if (row.hasColumn("draft_text")) {
        const int i = row.columnIndex("draft_text");
        if (row.type(i) == SQLITE_TEXT) {
            const QString draft = row.text(i);
            if (!draft.trimmed().isEmpty()) {
                const int at = row.columnIndex("draft_updated_at");
                // A draft without an integer time is dated at millisecond 0.
                const DateTime draftTime = row.type(at) == SQLITE_INTEGER ? localTime(row.int64(at)) : localTime(0);
                return chat->copyWith(draft, draftTime);
            }
        }
    }
    return *chat;
}

// ---- Points

SqlRow LocalDatabase::_pointToRow(const Point &p)
{
    SqlRow row;
    row.columns.reserve(15);
    row.add("id", std::int64_t(p.id));
    row.add("chat_id", std::int64_t(p.chatId));
    row.add("name", utf8(p.name));
    row.add("latitude", p.latitude);
    row.add("longitude", p.longitude);
    row.add("owner_id", std::int64_t(p.ownerId));
    row.add("username", optionalUtf8(p.username));
    row.add("emoji", utf8(p.emoji));
    row.add("color", utf8(p.color));
    row.add("status", utf8(p.status));
    row.add("is_favorited", std::int64_t(p.isFavorited ? 1 : 0));
    row.add("favorites_count", std::int64_t(p.favoritesCount));
    row.add("created_at", std::int64_t(p.createdAt.toMillis()));
    row.add("expires_at", optionalMillis(p.expiresAt));
    row.add("data_json", jsonText(p.toJson()));
    return row;
}

Point LocalDatabase::_pointFromRow(const SqlStatement &row)
{
    nlohmann::json stored = decodedJson(row, "data_json");
    if (stored.is_object()) {
        try {
            // The favourite state lives only in its columns.
            stored["is_favorited"] = flag(row, "is_favorited");
            const int countIndex = row.columnIndex("favorites_count");
            stored["favorites_count"] = row.isNull(countIndex) ? nlohmann::json() : nlohmann::json(requiredInt(row, "favorites_count"));
            return Point::fromJson(stored);
        } catch (const std::exception &) {
        }
    }
    // The fallback needs id, name, both coordinates, chat_id, owner_id and created_at. All other
    // fields get fixed defaults, and placedAt copies createdAt.
    Point p;
    p.id = requiredInt(row, "id");
    p.name = requiredText(row, "name");
    p.latitude = requiredReal(row, "latitude");
    p.longitude = requiredReal(row, "longitude");
    p.chatId = requiredInt(row, "chat_id");
    p.ownerId = requiredInt(row, "owner_id");
    p.username = optionalText(row, "username");
    p.emoji = optionalText(row, "emoji").value_or(QStringLiteral("\U0001F4CD"));
    p.color = optionalText(row, "color").value_or(QStringLiteral("#FF5722"));
    p.status = optionalText(row, "status").value_or(QStringLiteral("active"));
    p.isFavorited = flag(row, "is_favorited");
    p.favoritesCount = optionalInt(row, "favorites_count").value_or(0);
    p.createdAt = localTime(requiredInt(row, "created_at"));
    p.placedAt = p.createdAt;
    p.description = QString();
    p.category = QStringLiteral("custom");
    p.rating = 0;
    p.checkinCount = 0;
    p.autoRenew = false;
    p.monthlyCost = 1;
    return p;
}

} // namespace moxil
