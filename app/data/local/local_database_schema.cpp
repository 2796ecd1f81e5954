// The schema at version 5 and the steps that bring older files up to it.

#include "data/local/local_database.h"

#include "data/local/sql_connection.h"

#include <QStringList>

namespace moxil {

namespace {

const char *const createMessagesSql = "CREATE TABLE messages ("
                                      "id TEXT PRIMARY KEY, "
                                      "chat_id TEXT NOT NULL, "
                                      "sender_id INTEGER NOT NULL, "
                                      "content TEXT NOT NULL, "
                                      "type TEXT NOT NULL DEFAULT 'text', "
                                      "is_pinned INTEGER NOT NULL DEFAULT 0, "
                                      "sent_at INTEGER NOT NULL, "
                                      "expires_at INTEGER, "
                                      "sender_json TEXT, "
                                      "reactions_json TEXT, "
                                      "metadata TEXT, "
                                      "status TEXT NOT NULL DEFAULT 'sent')";

// Serves reads of one chat's messages, newest first, by matching (chat_id, sent_at DESC) directly.
const char *const createMessagesIndexSql = "CREATE INDEX idx_msg_chat ON messages(chat_id, sent_at DESC)";

} // namespace

// Builds the whole version-5 schema on an empty file. openSchema also calls it after it has
// dropped every object. The int argument is not used. It runs inside openSchema's exclusive
// transaction, so any failure rolls it all back.
void LocalDatabase::_onCreate(SqlConnection &db, int)
{
    // This is a plain CREATE TABLE, so it throws if a chats table already exists in a file whose
    // user_version is still 0. The transaction then rolls back.
    db.exec("CREATE TABLE chats ("
            "id INTEGER PRIMARY KEY, "
            "name TEXT NOT NULL, "
            "description TEXT, "
            "icon TEXT NOT NULL DEFAULT 'chat', "
            "color TEXT NOT NULL DEFAULT '#007AFF', "
            "level INTEGER NOT NULL DEFAULT 1, "
            "type INTEGER NOT NULL DEFAULT 0, "
            "owner_id INTEGER NOT NULL, "
            "username TEXT, "
            "address TEXT, "
            "unread_count INTEGER NOT NULL DEFAULT 0, "
            "last_message TEXT, "
            "last_message_at INTEGER, "
            "member_count INTEGER NOT NULL DEFAULT 0, "
            "created_at INTEGER NOT NULL, "
            "updated_at INTEGER NOT NULL, "
            "allow_points INTEGER NOT NULL DEFAULT 1, "
            "allow_messages INTEGER NOT NULL DEFAULT 1, "
            "point_creation_fee INTEGER NOT NULL DEFAULT 0, "
            "background INTEGER NOT NULL DEFAULT 0, "
            "notifications_enabled INTEGER NOT NULL DEFAULT 1, "
            "data_json TEXT)");
    db.exec(createMessagesSql);
    db.exec(createMessagesIndexSql);
    db.exec("CREATE TABLE wallet ("
            "id INTEGER PRIMARY KEY DEFAULT 1, "
            "balance INTEGER NOT NULL DEFAULT 0, "
            "updated_at INTEGER NOT NULL)");
    db.exec("CREATE TABLE sync_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    // These helpers use IF NOT EXISTS, so the same calls serve both fresh creation and _onUpgrade.
    _createPointsTable(db);
    _createMapGeoCacheTable(db);
    _createDraftsTable(db);
}

// Each step runs when the stored version is older than the step's own version, so a version-1 file
// passes through every step in order. Example: a stored version of 3 skips the points and
// geo-cache steps, rebuilds messages (which already includes status), skips the ALTER and creates
// drafts.
void LocalDatabase::_onUpgrade(SqlConnection &db, int oldVersion, int)
{
    if (oldVersion < 2)
        _createPointsTable(db);
    if (oldVersion < 3)
        _createMapGeoCacheTable(db);
    if (oldVersion < 4) {
        // The earlier message form is not worth converting: the next synchronisation refills it.
        db.exec("DROP TABLE IF EXISTS messages");
        db.exec(createMessagesSql);
        db.exec(createMessagesIndexSql);
    }
    // This runs only for version 4 exactly, because files older than 4 already got the status
    // column from the rebuilt table. Running ALTER on them would fail with a duplicate column.
    if (oldVersion == 4)
        db.exec("ALTER TABLE messages ADD COLUMN status TEXT NOT NULL DEFAULT 'sent'");
    if (oldVersion < 5)
        _createDraftsTable(db);
}

// Can be reached both from _onCreate and from upgrading a version-1 file, so it must be harmless
// when the table and its indexes already exist.
void LocalDatabase::_createPointsTable(SqlConnection &db)
{
    db.exec("CREATE TABLE IF NOT EXISTS points ("
            "id INTEGER PRIMARY KEY, "
            "chat_id INTEGER NOT NULL, "
            "name TEXT NOT NULL, "
            "latitude REAL NOT NULL, "
            "longitude REAL NOT NULL, "
            "owner_id INTEGER NOT NULL, "
            "username TEXT, "
            "emoji TEXT NOT NULL DEFAULT '\U0001F4CD', "
            "color TEXT NOT NULL DEFAULT '#FF5722', "
            "status TEXT NOT NULL DEFAULT 'active', "
            "is_favorited INTEGER NOT NULL DEFAULT 0, "
            "favorites_count INTEGER NOT NULL DEFAULT 0, "
            "created_at INTEGER NOT NULL, "
            "expires_at INTEGER, "
            "data_json TEXT)");
    db.exec("CREATE INDEX IF NOT EXISTS idx_points_chat ON points(chat_id)");
    db.exec("CREATE INDEX IF NOT EXISTS idx_points_fav ON points(is_favorited)");
}

// Holds one row per bounds_key. Two JSON text columns are stored together with their fetch time.
void LocalDatabase::_createMapGeoCacheTable(SqlConnection &db)
{
    db.exec("CREATE TABLE IF NOT EXISTS map_geo_cache ("
            "bounds_key TEXT PRIMARY KEY, "
            "chats_json TEXT NOT NULL, "
            "points_json TEXT NOT NULL, "
            "fetched_at INTEGER NOT NULL)");
}

// Holds at most one draft per chat_id, because chat_id is the primary key.
void LocalDatabase::_createDraftsTable(SqlConnection &db)
{
    db.exec("CREATE TABLE IF NOT EXISTS drafts ("
            "chat_id TEXT PRIMARY KEY, "
            "text TEXT NOT NULL, "
            "updated_at INTEGER NOT NULL)");
}

// Brings the open file to version 5 in one exclusive transaction; on any failure nothing changes.
void LocalDatabase::openSchema(SqlConnection &db)
{
    const int stored = db.userVersion();
    // Returning early avoids taking the exclusive lock on every open of an up-to-date file.
    if (stored == version)
        return;
    // The EXCLUSIVE lock is taken at BEGIN, so no other connection can write while the migration
    // is half done.
    SqlTransaction transaction(db, SqlTransaction::Mode::Exclusive);
    if (stored == 0) {
        _onCreate(db, version);
    } else if (stored >= 1 && stored < version) {
        _onUpgrade(db, stored, version);
    } else {
        // Written by a newer build (or a version we never wrote): its schema is unknown, and relabelling it 5
        // would leave tables that later upgrades skip. A cache can always be refilled, so start afresh.
        QStringList drops;
        {
            // Indexes are left out because dropping a table removes its indexes. Names are wrapped
            // in double quotes with embedded quotes doubled, and the type is upper-cased to form
            // DROP TABLE, DROP VIEW or DROP TRIGGER.
            auto objects = db.prepare("SELECT type, name FROM sqlite_master "
                                      "WHERE type IN ('table', 'view', 'trigger') AND name NOT LIKE 'sqlite_%'");
            // All drops are collected before any runs, so sqlite_master is not changed while it is
            // being stepped. Leaving the braces resets the cached statement.
            while (objects->step())
                drops << QStringLiteral("DROP %1 IF EXISTS \"%2\"")
                             .arg(objects->text(0).toUpper(), objects->text(1).replace(QLatin1Char('"'), QStringLiteral("\"\"")));
        }
        // Triggers and views first, then tables (their indexes go with them).
        std::stable_sort(drops.begin(), drops.end(), [](const QString &a, const QString &b) {
            // Orders a before b only when a is not a table and b is. stable_sort keeps the listed
            // order otherwise. Example: [DROP TABLE "x", DROP TRIGGER "t"] becomes [DROP TRIGGER
            // "t", DROP TABLE "x"].
            return !a.startsWith(QLatin1String("DROP TABLE")) && b.startsWith(QLatin1String("DROP TABLE"));
        });
        for (const QString &drop : drops)
            db.exec(drop);
        _onCreate(db, version);
    }
    // The version is written inside the same transaction as the schema steps, so it becomes
    // durable together with them or not at all.
    db.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
    // If an exception skips this line, SqlTransaction's destructor rolls everything back.
    transaction.commit();
}

} // namespace moxil
