// Read-only queries over the cache: the universal search and the message text search.

#include "data/local/local_database_p.h"

#include "data/local/database_error.h"

#include <sqlite3.h>

namespace moxil {

namespace {

// Maps a column's storage class to a QVariant. INTEGER becomes qint64, FLOAT becomes double, TEXT
// becomes QString and BLOB becomes QByteArray. NULL and any other class give an invalid QVariant.
QVariant columnValue(const SqlStatement &row, int i)
{
    switch (row.type(i)) {
    case SQLITE_INTEGER: return QVariant::fromValue(qint64(row.int64(i)));
    case SQLITE_FLOAT: return row.real(i);
    case SQLITE_TEXT: return row.text(i);
    case SQLITE_BLOB: {
        const std::string_view bytes = row.utf8(i);
        return QByteArray(bytes.data(), qsizetype(bytes.size()));
    }
    default: return QVariant();
    }
}

} // namespace

// ---- Search

QCoro::Task<QList<QVariantMap>> LocalDatabase::readOnlyQuery(QString sql, QVariantList arguments)
{
    // The job takes copies of sql and arguments so they outlive the caller's coroutine frame. It
    // runs on the connection that read() hands it.
    auto job = [sql, arguments](SqlConnection &db) {
        // The statement is not cached and is finalized when the job returns. prepareOnce throws if
        // the text holds more than one statement.
        const std::unique_ptr<SqlStatement> stmt = db.prepareOnce(sql);
        // The check happens before any step, so a writing statement is rejected without ever
        // running.
        if (!sqlite3_stmt_readonly(stmt->handle()))
            throw DatabaseError(QStringLiteral("Only read-only statements may run here: %1").arg(sql), SQLITE_READONLY);
        // Text is bound without a copy, so its bytes live here until the statement is done.
        std::vector<QByteArray> texts;
        // Reserving keeps push_back from reallocating the vector while earlier entries are already
        // bound.
        texts.reserve(size_t(arguments.size()));
        for (qsizetype i = 0; i < arguments.size(); ++i) {
            const QVariant &arg = arguments[i];
            // SQLite parameters count from 1, so arguments[0] binds to ?1.
            const int index = int(i + 1);
            switch (arg.typeId()) {
            case QMetaType::UnknownType:
            case QMetaType::Nullptr: stmt->bind(index, nullptr); break;
            case QMetaType::Bool: stmt->bind(index, arg.toBool() ? 1 : 0); break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::Short: stmt->bind(index, arg.toLongLong()); break;
            case QMetaType::Double:
            case QMetaType::Float: stmt->bind(index, arg.toDouble()); break;
            case QMetaType::QString:
                texts.push_back(arg.toString().toUtf8());
                stmt->bind(index, texts.back());
                break;
            // Any other type, such as QByteArray or QDateTime, throws with SQLITE_MISMATCH instead
            // of being converted.
            default:
                throw DatabaseError(QStringLiteral("Unsupported query argument of type %1").arg(QLatin1String(arg.typeName())),
                                    SQLITE_MISMATCH);
            }
        }
        QList<QVariantMap> rows;
        // Each row is keyed by column name. Duplicate names in the result collapse into one key,
        // and the last column wins.
        while (stmt->step()) {
            QVariantMap row;
            for (int c = 0; c < stmt->columnCount(); ++c)
                row.insert(stmt->columnName(c), columnValue(*stmt, c));
            rows.append(row);
        }
        return rows;
    };
    co_return co_await read(std::move(job));
}

// Builds a LIKE pattern that matches the text anywhere, with backslash as the escape. Example:
// "50%_off" becomes "%50\%\_off%". The pattern only works with ESCAPE '\', and an empty text gives
// "%%", which matches every non-null value.
QString LocalDatabase::containsPattern(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += QLatin1Char('%');
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    escaped += QLatin1Char('%');
    return escaped;
}

QCoro::Task<QList<MessageSearchHit>> LocalDatabase::searchMessages(QString text)
{
    const QByteArray pattern = utf8(containsPattern(text));
    // The casts in both directions stop a chat_id like "007" from matching chat 7, because CAST(7
    // AS TEXT) is "7". A message whose chat is missing still appears, with NULL chat columns.
    auto job = [pattern](SqlConnection &db) {
        // The newest matches are picked first, so the chat of only those few is looked up; the chat is found
        // by its key and then held to the text form the message stores.
        auto stmt = db.prepare("SELECT m.id, m.chat_id, m.content, m.sent_at, c.name AS chat_name, "
                               "c.color AS chat_color, c.icon AS chat_icon, c.type AS chat_type "
                               "FROM (SELECT id, chat_id, content, sent_at FROM messages "
                               "WHERE content LIKE ? COLLATE NOCASE ESCAPE '\\' "
                               "ORDER BY sent_at DESC LIMIT 50) m "
                               "LEFT JOIN chats c ON c.id = CAST(m.chat_id AS INTEGER) AND CAST(c.id AS TEXT) = m.chat_id "
                               "ORDER BY m.sent_at DESC");
        // The text is bound without a copy, and pattern is captured in the lambda, so it stays
        // alive while the statement steps.
        stmt->bind(1, pattern);
        QList<MessageSearchHit> hits;
        // Turns the NULL columns produced by a LEFT JOIN with no matching chat into nullopt.
        const auto optionalText = [&stmt](int i) -> std::optional<QString> {
            return stmt->isNull(i) ? std::nullopt : std::optional<QString>(stmt->text(i));
        };
        while (stmt->step()) {
            MessageSearchHit hit;
            hit.messageId = stmt->text(0);
            // A NULL chat_id becomes an empty QString rather than an absent value.
            hit.chatId = stmt->isNull(1) ? QString() : stmt->text(1);
            hit.content = stmt->isNull(2) ? QString() : stmt->text(2);
            // Only an INTEGER storage class is read. A REAL or TEXT sent_at leaves sentAtMs
            // absent.
            if (stmt->type(3) == SQLITE_INTEGER)
                hit.sentAtMs = stmt->int64(3);
            hit.chatName = optionalText(4);
            hit.chatColor = optionalText(5);
            hit.chatIcon = optionalText(6);
            if (stmt->type(7) == SQLITE_INTEGER)
                hit.chatType = stmt->int64(7);
            hits.append(hit);
        }
        return hits;
    };
    co_return co_await read(std::move(job));
}

} // namespace moxil
