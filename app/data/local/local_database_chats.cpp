// The cache's chats, drafts and balance.

#include "data/local/local_database_p.h"

#include <sqlite3.h>

namespace moxil {

namespace {

// A chat the backend sends again replaces the cached one, except for what only this device knows: the unread
// count (the backend is never told what was read) unless the backend's chat is newer than the newest message
// the cache saw, and the last message with its time when the cache saw a newer one (a message that arrived
// live while the backend's chat kept its own update time).
std::string chatUpsertSql(const SqlRow &row)
{
    std::string columns;
    std::string values;
    std::string updates;
    // The column list and the placeholders follow the row's own order, so the statement fits only
    // rows whose names and order match the first row's; _chatToRow adds the same 22 columns every
    // time, with none left out.
    for (const auto &[name, value] : row.columns) {
        const std::string column = name;
        columns += (columns.empty() ? "" : ", ") + column;
        values += values.empty() ? "?" : ", ?";
        // These four stay out of the plain overwrite list: id is the conflict key, and the other
        // three get the CASE and MAX rules that are appended after the loop.
        if (column == "id" || column == "unread_count" || column == "last_message" || column == "last_message_at")
            continue;
        updates += (updates.empty() ? "" : ", ") + column + " = excluded." + column;
    }
    // Worked case with cached last_message_at 2000: a backend chat at 1500 keeps the cached unread
    // count and last message, and the time stays 2000. At 2500, both the count and the message
    // come from the backend, and the time becomes 2500. At exactly 2000, the cached count stays
    // (the comparison is strict), but the backend's message wins. A NULL cached time counts as 0,
    // so any positive incoming time takes everything.
    return "INSERT INTO chats (" + columns + ") VALUES (" + values + ") ON CONFLICT(id) DO UPDATE SET " + updates
        + ", unread_count = CASE WHEN excluded.last_message_at > COALESCE(chats.last_message_at, 0)"
          " THEN excluded.unread_count ELSE chats.unread_count END"
          ", last_message = CASE WHEN COALESCE(chats.last_message_at, 0) > excluded.last_message_at"
          " THEN chats.last_message ELSE excluded.last_message END"
          ", last_message_at = MAX(COALESCE(chats.last_message_at, 0), excluded.last_message_at)";
}

// Builds the SQL once from the first chat's row and reuses the prepared statement for every chat,
// all inside one transaction. An empty list opens and commits an empty transaction.
void upsertChatRows(SqlConnection &db, const QList<Chat> &chats, SqlRow (*toRow)(const Chat &))
{
    SqlTransaction transaction(db);
    if (!chats.isEmpty()) {
        const SqlRow first = toRow(chats.first());
        auto stmt = db.prepare(chatUpsertSql(first));
        for (const Chat &chat : chats) {
            const SqlRow row = toRow(chat); // bound values must live until the statement ran
            stmt->bindRow(row);
            stmt->run();
        }
    }
    transaction.commit();
}

} // namespace

// ---- Chats

QCoro::Task<QList<Chat>> LocalDatabase::getChats()
{
    // Reads go through read, which takes no session, so unlike writes they are never dropped when
    // a session ends.
    auto job = [](SqlConnection &db) { return readChats(db); };
    co_return co_await read(std::move(job));
}

QCoro::Task<std::optional<Chat>> LocalDatabase::getChatById(std::int64_t id)
{
    // An unknown id gives nullopt. A row that is found but cannot be decoded can still throw from
    // _chatFromRow.
    auto job = [id](SqlConnection &db) -> std::optional<Chat> {
        auto stmt = db.prepare("SELECT * FROM chats WHERE id = ? LIMIT 1");
        stmt->bind(1, id);
        if (!stmt->step())
            return std::nullopt;
        return _chatFromRow(*stmt);
    };
    co_return co_await read(std::move(job));
}

QCoro::Task<void> LocalDatabase::upsertChat(Chat chat, Session session)
{
    // The chat info pushed here is the value passed in, not the merged row. Its unread count and
    // last message can therefore differ from what readChats returns after the CASE rules kept the
    // cached ones.
    auto job = [chat](SqlConnection &db, Pushes &p) {
        upsertChatRows(db, { chat }, &LocalDatabase::_chatToRow);
        p.chats = readChats(db);
        p.chatInfo.emplace(QString::number(chat.id), chat);
    };
    co_await write(session, std::move(job));
}

QCoro::Task<void> LocalDatabase::upsertChats(QList<Chat> chats, Session session)
{
    // Only the re-read list is pushed here; no per-chat info is pushed, unlike upsertChat.
    auto job = [chats = std::move(chats)](SqlConnection &db, Pushes &p) {
        upsertChatRows(db, chats, &LocalDatabase::_chatToRow);
        p.chats = readChats(db);
    };
    co_await write(session, std::move(job));
}

QCoro::Task<void> LocalDatabase::deleteChat(std::int64_t id, Session session)
{
    auto job = [id](SqlConnection &db, Pushes &p) {
        // An id with no row deletes nothing, yet the list is still re-read and pushed.
        auto del = db.prepare("DELETE FROM chats WHERE id = ?");
        del->bind(1, id);
        del->run();
        p.chats = readChats(db);
    };
    co_await write(session, std::move(job));
}

QCoro::Task<void> LocalDatabase::updateChatLastMessage(QString chatId, QString lastMessage, DateTime messageTime,
                                                       std::int64_t unreadDelta, Session session)
{
    // Unlike the upsert, this overwrites last_message_at without comparing times and adds
    // unreadDelta to the stored count: a count of 3 with a delta of 1 becomes 4, and a delta of 0
    // leaves it. updated_at takes the current time, not the message time.
    auto job = [=](SqlConnection &db, Pushes &p) {
        // The id is bound as text: decimal digits match the integer key, anything else matches nothing.
        const QByteArray id = utf8(chatId);
        const QByteArray preview = utf8(lastMessage);
        auto update = db.prepare("UPDATE chats SET last_message = ?, last_message_at = ?, "
                                 "unread_count = unread_count + ?, updated_at = ? WHERE id = ?");
        update->bind(1, preview);
        update->bind(2, messageTime.toMillis());
        update->bind(3, unreadDelta);
        update->bind(4, nowMillis());
        update->bind(5, id);
        update->run();
        p.chats = readChats(db);
    };
    co_await write(session, std::move(job));
}

QCoro::Task<void> LocalDatabase::clearUnreadCount(QString chatId, Session session)
{
    // The count is set to 0 whatever it was. A chat id that matches no row changes nothing, but
    // the list is still pushed.
    auto job = [chatId](SqlConnection &db, Pushes &p) {
        const QByteArray id = utf8(chatId);
        auto update = db.prepare("UPDATE chats SET unread_count = 0 WHERE id = ?");
        update->bind(1, id);
        update->run();
        p.chats = readChats(db);
    };
    co_await write(session, std::move(job));
}

// ---- Drafts

QCoro::Task<std::optional<QString>> LocalDatabase::getDraft(QString chatId)
{
    // Both a missing row and a NULL text give nullopt, so callers cannot tell them apart.
    auto job = [chatId](SqlConnection &db) -> std::optional<QString> {
        const QByteArray id = utf8(chatId);
        auto stmt = db.prepare("SELECT text FROM drafts WHERE chat_id = ? LIMIT 1");
        stmt->bind(1, id);
        if (!stmt->step() || stmt->isNull(0))
            return std::nullopt;
        return stmt->text(0);
    };
    co_return co_await read(std::move(job));
}

QCoro::Task<void> LocalDatabase::saveDraft(QString chatId, QString text, Session session)
{
    // The chat list is re-read after a draft change because _chatFromRow takes a draft_text column
    // into the chat whenever the query provides one.
    auto job = [chatId, text](SqlConnection &db, Pushes &p) {
        SqlRow row;
        row.add("chat_id", utf8(chatId));
        row.add("text", utf8(text));
        row.add("updated_at", nowMillis());
        insertRow(db, "drafts", row);
        p.chats = readChats(db);
    };
    co_await write(session, std::move(job));
}

QCoro::Task<void> LocalDatabase::deleteDraft(QString chatId, Session session)
{
    auto job = [chatId](SqlConnection &db, Pushes &p) {
        const QByteArray id = utf8(chatId);
        auto del = db.prepare("DELETE FROM drafts WHERE chat_id = ?");
        del->bind(1, id);
        del->run();
        p.chats = readChats(db);
    };
    co_await write(session, std::move(job));
}

// ---- Wallet

QCoro::Task<void> LocalDatabase::updateBalance(std::int64_t balance, Session session)
{
    // The wallet holds its balance in the row with id 1, which getBalance reads back.
    auto job = [balance](SqlConnection &db, Pushes &p) {
        SqlRow row;
        row.add("id", std::int64_t(1));
        row.add("balance", balance);
        row.add("updated_at", nowMillis());
        insertRow(db, "wallet", row);
        // The given value, not a re-read: two quick updates push in the order they were called.
        p.balance = balance;
    };
    co_await write(session, std::move(job));
}

QCoro::Task<std::int64_t> LocalDatabase::getBalance()
{
    // A missing row or a NULL balance reads as 0. A stored value of any type other than integer
    // throws instead of being converted.
    auto job = [](SqlConnection &db) -> std::int64_t {
        auto stmt = db.prepare("SELECT balance FROM wallet WHERE id = ? LIMIT 1");
        stmt->bind(1, 1);
        if (!stmt->step() || stmt->isNull(0))
            return 0;
        if (stmt->type(0) != SQLITE_INTEGER)
            throw FormatError(QStringLiteral("The cached balance is not an integer"));
        return stmt->int64(0);
    };
    co_return co_await read(std::move(job));
}

} // namespace moxil
