// Creating, upgrading and refusing cache files.

#include "cache_fixture.h"

#include "core/utils/errors.h"
#include "data/local/database_error.h"

#include <QFile>

#include <sys/stat.h>

using namespace moxil;
using namespace moxil::testing;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// name, type, notnull, default, pk of every column, in order.
Rows columns(RawDb &raw, const std::string &table)
{
    return raw.rows("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('" + table + "')");
}

// Returns the names of every schema object of the given kind (table, view, index), sorted so lists
// compare in a fixed order.
std::vector<std::string> names(RawDb &raw, const std::string &type)
{
    // Names starting with sqlite_, such as automatic indexes and sqlite_sequence, belong to SQLite
    // itself and are filtered out by the query below.
    std::vector<std::string> result;
    // Each row holds one column, so the first cell is the name.
    for (const auto &row : raw.rows("SELECT name FROM sqlite_master WHERE type = '" + type
                                    + "' AND name NOT LIKE 'sqlite_%' ORDER BY name"))
        result.push_back(row[0]);
    return result;
}

// The tables of a version-1 file (no points, no map areas, no drafts, messages in their first form).
void writeVersion1(RawDb &raw)
{
    // The version-1 chats table already has the same 22 columns as version 5, so the upgrade must
    // carry it over untouched. The tests check rows and column positions against this layout.
    raw.exec("CREATE TABLE chats (id INTEGER PRIMARY KEY, name TEXT NOT NULL, description TEXT, "
             "icon TEXT NOT NULL DEFAULT 'chat', color TEXT NOT NULL DEFAULT '#007AFF', level INTEGER NOT NULL DEFAULT 1, "
             "type INTEGER NOT NULL DEFAULT 0, owner_id INTEGER NOT NULL, username TEXT, address TEXT, "
             "unread_count INTEGER NOT NULL DEFAULT 0, last_message TEXT, last_message_at INTEGER, "
             "member_count INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, "
             "allow_points INTEGER NOT NULL DEFAULT 1, allow_messages INTEGER NOT NULL DEFAULT 1, "
             "point_creation_fee INTEGER NOT NULL DEFAULT 0, background INTEGER NOT NULL DEFAULT 0, "
             "notifications_enabled INTEGER NOT NULL DEFAULT 1, data_json TEXT)");
    // A three-column messages table that an upgrade from below version 4 discards and replaces
    // with the twelve-column form.
    raw.exec("CREATE TABLE messages (id TEXT PRIMARY KEY, chat_id TEXT NOT NULL, body TEXT)");
    // This row is there to prove the upgrade drops old message rows rather than converting them.
    raw.exec("INSERT INTO messages VALUES ('m1', '5', 'old form')");
    raw.exec("CREATE TABLE wallet (id INTEGER PRIMARY KEY DEFAULT 1, balance INTEGER NOT NULL DEFAULT 0, "
             "updated_at INTEGER NOT NULL)");
    raw.exec("CREATE TABLE sync_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    // Only the required chats columns are set. The name 'Kept' and the wallet balance 42 are read
    // back after each upgrade.
    raw.exec("INSERT INTO chats (id, name, owner_id, created_at, updated_at) VALUES (5, 'Kept', 1, 10, 20)");
    raw.exec("INSERT INTO wallet VALUES (1, 42, 1)");
    // The value is checked verbatim after upgrading, so sync_meta rows must survive.
    raw.exec("INSERT INTO sync_meta VALUES ('last_sync_at', '2024-01-01T00:00:00Z')");
}

// A version-4 file: the version-5 messages table without "status".
void writeVersion4(RawDb &raw)
{
    // Builds on the version-1 layout and then swaps messages for the eleven-column form. Version 5
    // adds only status to it.
    writeVersion1(raw);
    raw.exec("DROP TABLE messages");
    // No status column here. The upgrade appends it, and its default 'sent' fills the existing
    // row.
    raw.exec("CREATE TABLE messages (id TEXT PRIMARY KEY, chat_id TEXT NOT NULL, sender_id INTEGER NOT NULL, "
             "content TEXT NOT NULL, type TEXT NOT NULL DEFAULT 'text', is_pinned INTEGER NOT NULL DEFAULT 0, "
             "sent_at INTEGER NOT NULL, expires_at INTEGER, sender_json TEXT, reactions_json TEXT, metadata TEXT)");
    // The same index name and definition as version 5, so an upgrade must leave it in place rather
    // than create it again.
    raw.exec("CREATE INDEX idx_msg_chat ON messages(chat_id, sent_at DESC)");
    raw.exec("INSERT INTO messages (id, chat_id, sender_id, content, sent_at) VALUES ('m1', '5', 2, 'kept', 1000)");
    // IF NOT EXISTS keeps these statements harmless if the base layout ever creates the table.
    raw.exec("CREATE TABLE IF NOT EXISTS points (id INTEGER PRIMARY KEY, chat_id INTEGER NOT NULL, name TEXT NOT NULL, "
             "latitude REAL NOT NULL, longitude REAL NOT NULL, owner_id INTEGER NOT NULL, username TEXT, "
             "emoji TEXT NOT NULL DEFAULT '📍', color TEXT NOT NULL DEFAULT '#FF5722', "
             "status TEXT NOT NULL DEFAULT 'active', is_favorited INTEGER NOT NULL DEFAULT 0, "
             "favorites_count INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL, expires_at INTEGER, data_json TEXT)");
    raw.exec("CREATE INDEX IF NOT EXISTS idx_points_chat ON points(chat_id)");
    raw.exec("CREATE INDEX IF NOT EXISTS idx_points_fav ON points(is_favorited)");
    // Point 9 in chat 5 is read back after the upgrade to show points rows survive.
    raw.exec("INSERT INTO points (id, chat_id, name, latitude, longitude, owner_id, created_at) "
             "VALUES (9, 5, 'Cafe', 55.7, 37.6, 1, 100)");
    raw.exec("CREATE TABLE IF NOT EXISTS map_geo_cache (bounds_key TEXT PRIMARY KEY, chats_json TEXT NOT NULL, "
             "points_json TEXT NOT NULL, fetched_at INTEGER NOT NULL)");
    // The key is in the form mapBoundsKey produces, as the last test shows with (1, 2, 3, 4).
    raw.exec("INSERT INTO map_geo_cache VALUES ('1.00_2.00_3.00_4.00', '[]', '[]', 5)");
}

} // namespace

// open() comes from the fixture and creates the file from nothing, so everything checked here is
// the fresh version-5 layout.
TEST_F(CacheTest, NewFileHasTheVersion5SchemaAndIsPrivate)
{
    open();
    RawDb raw(filePath());
    EXPECT_EQ(raw.value("PRAGMA user_version"), "5");
    // Seven tables, in alphabetical order because names() sorts.
    EXPECT_EQ(names(raw, "table"),
              (std::vector<std::string>{"chats", "drafts", "map_geo_cache", "messages", "points", "sync_meta", "wallet"}));
    // "sql IS NOT NULL" skips indexes SQLite makes for PRIMARY KEY columns, which have no SQL
    // text, leaving only the three explicit indexes.
    EXPECT_EQ(raw.rows("SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name"),
              (Rows{{"CREATE INDEX idx_msg_chat ON messages(chat_id, sent_at DESC)"},
                    {"CREATE INDEX idx_points_chat ON points(chat_id)"},
                    {"CREATE INDEX idx_points_fav ON points(is_favorited)"}}));

    // status sits last with default 'sent'. That is where ALTER TABLE ADD COLUMN places it in an
    // upgraded file, so fresh and upgraded files list the same columns in the same order.
    EXPECT_EQ(columns(raw, "messages"),
              (Rows{{"id", "TEXT", "0", "NULL", "1"},
                    {"chat_id", "TEXT", "1", "NULL", "0"},
                    {"sender_id", "INTEGER", "1", "NULL", "0"},
                    {"content", "TEXT", "1", "NULL", "0"},
                    {"type", "TEXT", "1", "'text'", "0"},
                    {"is_pinned", "INTEGER", "1", "0", "0"},
                    {"sent_at", "INTEGER", "1", "NULL", "0"},
                    {"expires_at", "INTEGER", "0", "NULL", "0"},
                    {"sender_json", "TEXT", "0", "NULL", "0"},
                    {"reactions_json", "TEXT", "0", "NULL", "0"},
                    {"metadata", "TEXT", "0", "NULL", "0"},
                    {"status", "TEXT", "1", "'sent'", "0"}}));
    // The emoji default is compared byte for byte as the quoted literal stored in the schema.
    EXPECT_EQ(columns(raw, "points"),
              (Rows{{"id", "INTEGER", "0", "NULL", "1"},
                    {"chat_id", "INTEGER", "1", "NULL", "0"},
                    {"name", "TEXT", "1", "NULL", "0"},
                    {"latitude", "REAL", "1", "NULL", "0"},
                    {"longitude", "REAL", "1", "NULL", "0"},
                    {"owner_id", "INTEGER", "1", "NULL", "0"},
                    {"username", "TEXT", "0", "NULL", "0"},
                    {"emoji", "TEXT", "1", "'\xF0\x9F\x93\x8D'", "0"},
                    {"color", "TEXT", "1", "'#FF5722'", "0"},
                    {"status", "TEXT", "1", "'active'", "0"},
                    {"is_favorited", "INTEGER", "1", "0", "0"},
                    {"favorites_count", "INTEGER", "1", "0", "0"},
                    {"created_at", "INTEGER", "1", "NULL", "0"},
                    {"expires_at", "INTEGER", "0", "NULL", "0"},
                    {"data_json", "TEXT", "0", "NULL", "0"}}));
    const Rows chats = columns(raw, "chats");
    // The count is asserted first so the indexed spot checks below cannot read past the end.
    ASSERT_EQ(chats.size(), 22u);
    EXPECT_EQ(chats[0], (std::vector<std::string>{"id", "INTEGER", "0", "NULL", "1"}));
    EXPECT_EQ(chats[3], (std::vector<std::string>{"icon", "TEXT", "1", "'chat'", "0"}));
    EXPECT_EQ(chats[4], (std::vector<std::string>{"color", "TEXT", "1", "'#007AFF'", "0"}));
    EXPECT_EQ(chats[12], (std::vector<std::string>{"last_message_at", "INTEGER", "0", "NULL", "0"}));
    EXPECT_EQ(chats[21], (std::vector<std::string>{"data_json", "TEXT", "0", "NULL", "0"}));
    // The wallet id defaults to 1, which the upgrade tests rely on when reading the single balance
    // row.
    EXPECT_EQ(columns(raw, "wallet"), (Rows{{"id", "INTEGER", "0", "1", "1"},
                                           {"balance", "INTEGER", "1", "0", "0"},
                                           {"updated_at", "INTEGER", "1", "NULL", "0"}}));
    EXPECT_EQ(columns(raw, "sync_meta"), (Rows{{"key", "TEXT", "0", "NULL", "1"}, {"value", "TEXT", "1", "NULL", "0"}}));
    EXPECT_EQ(columns(raw, "map_geo_cache"), (Rows{{"bounds_key", "TEXT", "0", "NULL", "1"},
                                                  {"chats_json", "TEXT", "1", "NULL", "0"},
                                                  {"points_json", "TEXT", "1", "NULL", "0"},
                                                  {"fetched_at", "INTEGER", "1", "NULL", "0"}}));
    EXPECT_EQ(columns(raw, "drafts"), (Rows{{"chat_id", "TEXT", "0", "NULL", "1"},
                                           {"text", "TEXT", "1", "NULL", "0"},
                                           {"updated_at", "INTEGER", "1", "NULL", "0"}}));

    // The file must end up readable and writable by its owner only.
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(filePath()).constData(), &info), 0);
    // Masking with 0777 drops the file-type bits from st_mode, leaving just the permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The file is already at version 5, so opening runs no schema step. The permission change has to
// happen on every open, not only on creation.
TEST_F(CacheTest, ExistingFileLosesGroupAndOtherAccess)
{
    {
        RawDb raw(filePath());
        // Creating the file through RawDb is enough to give it some mode. The chmod below then
        // sets group and other read on purpose.
        raw.exec("PRAGMA user_version = 5");
    }
    ::chmod(QFile::encodeName(filePath()).constData(), 0644);
    open();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(filePath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A version-4 file needs only the status column and the drafts table. Every existing row,
// including messages, is kept.
TEST_F(CacheTest, Version4KeepsMessagesAsSentAndGainsDrafts)
{
    {
        RawDb raw(filePath());
        writeVersion4(raw);
        raw.exec("PRAGMA user_version = 4");
    }
    LocalDatabase &cache = open();
    RawDb raw(filePath());
    EXPECT_EQ(raw.value("PRAGMA user_version"), "5");
    // The row written without a status reads back as 'sent' through the column default.
    EXPECT_EQ(raw.rows("SELECT id, content, status FROM messages"), (Rows{{"m1", "kept", "sent"}}));
    EXPECT_EQ(names(raw, "table"),
              (std::vector<std::string>{"chats", "drafts", "map_geo_cache", "messages", "points", "sync_meta", "wallet"}));
    EXPECT_EQ(raw.rows("SELECT id, name FROM points"), (Rows{{"9", "Cafe"}}));
    EXPECT_EQ(raw.rows("SELECT bounds_key, fetched_at FROM map_geo_cache"), (Rows{{"1.00_2.00_3.00_4.00", "5"}}));

    // Reading through the cache's API, not raw SQL, shows the upgraded row maps to
    // MessageStatus::sent. Chat key "5" matches the stored chat_id text.
    const QList<Message> messages = awaitTask(cache.getMessages(QStringLiteral("5")));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].status, MessageStatus::sent);
    // 42 is the balance written by writeVersion1.
    EXPECT_EQ(awaitTask(cache.getBalance()), 42);
}

// Files below version 4 lose their cached messages; every other row survives.
TEST_F(CacheTest, OlderVersionsDropMessagesAndGainMissingTables)
{
    // Versions 1 to 3 differ only in which of points and map_geo_cache exist. The messages table
    // is in its first form in all three.
    for (int version : {1, 2, 3}) {
        SCOPED_TRACE(version);
        // Each pass starts from an empty file so one version's tables cannot leak into the next.
        QFile::remove(filePath());
        {
            RawDb raw(filePath());
            writeVersion1(raw);
            // Points exists from version 2 and map_geo_cache from version 3. Each pass gets only
            // the tables its version had.
            if (version >= 2)
                raw.exec("CREATE TABLE points (id INTEGER PRIMARY KEY, chat_id INTEGER NOT NULL, name TEXT NOT NULL, "
                         "latitude REAL NOT NULL, longitude REAL NOT NULL, owner_id INTEGER NOT NULL, username TEXT, "
                         "emoji TEXT NOT NULL DEFAULT 'x', color TEXT NOT NULL DEFAULT '#FF5722', "
                         "status TEXT NOT NULL DEFAULT 'active', is_favorited INTEGER NOT NULL DEFAULT 0, "
                         "favorites_count INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL, expires_at INTEGER, "
                         "data_json TEXT)");
            if (version >= 3)
                raw.exec("CREATE TABLE map_geo_cache (bounds_key TEXT PRIMARY KEY, chats_json TEXT NOT NULL, "
                         "points_json TEXT NOT NULL, fetched_at INTEGER NOT NULL)");
            raw.exec("PRAGMA user_version = " + std::to_string(version));
        }
        open();
        RawDb raw(filePath());
        EXPECT_EQ(raw.value("PRAGMA user_version"), "5");
        // Old messages rows are gone, and the table has the full twelve columns ending in status.
        EXPECT_EQ(raw.value("SELECT count(*) FROM messages"), "0");
        EXPECT_EQ(columns(raw, "messages").size(), 12u);
        EXPECT_EQ(columns(raw, "messages").back()[0], "status");
        EXPECT_EQ(names(raw, "table"), (std::vector<std::string>{"chats", "drafts", "map_geo_cache", "messages",
                                                                  "points", "sync_meta", "wallet"}));
        // The messages index is created whatever version the file came from.
        EXPECT_EQ(raw.value("SELECT count(*) FROM sqlite_master WHERE name = 'idx_msg_chat'"), "1");
        EXPECT_EQ(raw.value("SELECT name FROM chats WHERE id = 5"), "Kept");
        EXPECT_EQ(raw.value("SELECT balance FROM wallet"), "42");
        EXPECT_EQ(raw.value("SELECT value FROM sync_meta"), "2024-01-01T00:00:00Z");
        // Only version 1 lacked points, so only there does the upgrade have to create both points
        // indexes.
        if (version == 1) {
            EXPECT_EQ(raw.value("SELECT count(*) FROM sqlite_master WHERE name IN ('idx_points_chat', 'idx_points_fav')"),
                      "2");
        }
        // Releases the cache that open() created so the file can be removed and rewritten on the
        // next pass.
        db.reset();
    }
}

// A newer build's file is emptied and made anew rather than relabelled with a schema we do not know.
TEST_F(CacheTest, FileAboveVersion5IsRecreated)
{
    {
        // A layout unlike version 5: chats with other columns, an unknown table and a view over
        // it, with user_version 6.
        RawDb raw(filePath());
        raw.exec("CREATE TABLE chats (id INTEGER PRIMARY KEY, title TEXT)");
        raw.exec("CREATE TABLE future_things (x)");
        raw.exec("CREATE VIEW future_view AS SELECT x FROM future_things");
        raw.exec("INSERT INTO chats VALUES (1, 'from the future')");
        raw.exec("PRAGMA user_version = 6");
    }
    LocalDatabase &cache = open();
    RawDb raw(filePath());
    EXPECT_EQ(raw.value("PRAGMA user_version"), "5");
    EXPECT_EQ(names(raw, "table"),
              (std::vector<std::string>{"chats", "drafts", "map_geo_cache", "messages", "points", "sync_meta", "wallet"}));
    // The view is removed as well as the tables, so recreating the file clears every kind of
    // object, not just tables.
    EXPECT_TRUE(names(raw, "view").empty());
    EXPECT_EQ(columns(raw, "chats").size(), 22u);
    // The old chats row is gone; the rebuilt table has the 22 version-5 columns and no rows.
    EXPECT_TRUE(awaitTask(cache.getChats()).isEmpty());
}

// Writes a draft, closes, records the full schema text, then reopens. Both the schema and the data
// must be unchanged.
TEST_F(CacheTest, Version5FileOpensUnchanged)
{
    open();
    awaitTask(db->saveDraft(QStringLiteral("1"), QStringLiteral("keep me")));
    db.reset();
    std::string schemaBefore;
    {
        RawDb raw(filePath());
        // Joins the SQL of every schema object into one string, so any added, dropped or altered
        // object changes it.
        schemaBefore = raw.value("SELECT group_concat(sql, ';') FROM sqlite_master");
    }
    LocalDatabase &cache = open();
    RawDb raw(filePath());
    EXPECT_EQ(raw.value("SELECT group_concat(sql, ';') FROM sqlite_master"), schemaBefore);
    EXPECT_EQ(awaitTask(cache.getDraft(QStringLiteral("1"))), QStringLiteral("keep me"));
}

// A failing upgrade step leaves the file exactly as it was.
TEST_F(CacheTest, FailedUpgradeRollsBackEverything)
{
    {
        // A version-4 file in which messages already has status, set up so the upgrade's first
        // change fails.
        RawDb raw(filePath());
        writeVersion4(raw);
        // Adding status again makes SQLite reject the upgrade's ALTER as a duplicate column.
        raw.exec("ALTER TABLE messages ADD COLUMN status TEXT"); // the upgrade's ALTER now fails
        raw.exec("PRAGMA user_version = 4");
    }
    auto cache = std::make_unique<LocalDatabase>();
    // The failure surfaces as DatabaseError from init, and the cache stays closed.
    EXPECT_THROW(awaitTask(cache->init()), DatabaseError);
    EXPECT_FALSE(cache->isOpen());
    // Calls after a failed init throw StateError, the same as before any init.
    EXPECT_THROW(awaitTask(cache->getChats()), StateError);
    RawDb raw(filePath());
    // Version still 4 and no drafts table: the version bump and table creation did not persist
    // once the step failed.
    EXPECT_EQ(raw.value("PRAGMA user_version"), "4");
    EXPECT_EQ(raw.value("SELECT count(*) FROM sqlite_master WHERE name = 'drafts'"), "0");
}

// 4096 bytes of 'x' have no SQLite header, so SQLite refuses the file.
TEST_F(CacheTest, FileThatIsNotSqliteFailsInit)
{
    {
        QFile file(filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    LocalDatabase cache;
    try {
        awaitTask(cache.init());
        FAIL() << "init accepted a file that is not SQLite";
    } catch (const DatabaseError &e) {
        // The error must carry SQLite's "not a database" text and the file path, so the log shows
        // which file was refused.
        EXPECT_TRUE(e.message().contains(QStringLiteral("not a database"))) << e.what();
        EXPECT_TRUE(e.message().contains(filePath())) << e.what();
    }
    EXPECT_FALSE(cache.isOpen());
}

// The fixture's directory gets a plain file named "blocked". Pointing the database folder beneath
// it means the folder can never be created.
TEST_F(CacheTest, MissingFolderFailsInit)
{
    // A plain file where the folder should be: the folder cannot be created.
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    {
        QFile file(blocked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    setDatabasesDirectory(blocked + QStringLiteral("/databases"));
    LocalDatabase cache;
    EXPECT_THROW(awaitTask(cache.init()), DatabaseError);
}

// Before init, data operations throw StateError right away instead of waiting on a file.
TEST_F(CacheTest, OperationsBeforeInitFailAtOnce)
{
    LocalDatabase cache;
    EXPECT_THROW(awaitTask(cache.getMessages(QStringLiteral("1"))), StateError);
    EXPECT_THROW(awaitTask(cache.insertMessage(sampleMessage(QStringLiteral("a"), QStringLiteral("1"), 1))),
                 StateError);
    EXPECT_THROW(awaitTask(cache.clearAll()), StateError);
    // The streams and the key need no open file.
    EXPECT_NE(cache.messagesStream(QStringLiteral("1")), nullptr);
    // The bounds key prints each value with two decimals and joins them with underscores.
    EXPECT_EQ(LocalDatabase::mapBoundsKey(1, 2, 3, 4), QStringLiteral("1.00_2.00_3.00_4.00"));
}
