#pragma once

// The synchronisation tests' set-up: FakeBackend over loopback, a cache in a temporary databases folder,
// the socket link, the direct-message repository and the service over them, and a collector of the debug
// lines the service writes.

#include "core/db/database_paths.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/socket/socket_data_source.h"
#include "data/local/local_database.h"
#include "data/remote/operations_test_support.h"
#include "data/sync/dm_repository.h"
#include "data/sync/sync_service.h"
#include "support/backend_test.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace moxil::test {

// Collects every debug line written while it lives.
class LogCapture {
public:
    LogCapture()
    {
        s_lines = &m_lines;
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            if (s_lines)
                s_lines->append(text);
        });
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    const QStringList &lines() const { return m_lines; }
    QStringList linesStartingWith(const QString &prefix) const
    {
        QStringList found;
        for (const QString &line : m_lines)
            if (line.startsWith(prefix))
                found.append(line);
        return found;
    }
    void clear() { m_lines.clear(); }

private:
    static inline QStringList *s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

class SyncTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        setDatabasesDirectory(dir.path());
        db = std::make_unique<LocalDatabase>();
        wait(db->init());
        socket = std::make_unique<SocketDataSource>(*api);
        dm = std::make_shared<DmRepository>(api, http, *db);
        service = std::make_unique<SyncService>(api, *db, dm, *socket);
        SyncService::currentUserId.reset();
    }

    void TearDown() override
    {
        service.reset();
        socket.reset();
        // Detached handlers reach their end before the cache goes.
        EXPECT_TRUE(moxil::test::detachedTasksEnded());
        dm.reset();
        db.reset();
        setDatabasesDirectory(QString());
        BackendTest::TearDown();
    }

    // Waits (up to five seconds) until `check` holds; `check` may read the cache.
    static bool eventually(const std::function<bool()> &check, int timeoutMs = 5000)
    {
        return test::eventually(check, timeoutMs);
    }

    // The cache's worker runs jobs in order: a read queued now completes after every write queued before.
    void drainCache() { wait(db->getBalance()); }

    // Every event sent to the service through the socket link's stream.
    void push(const std::string &type, const nlohmann::json &data)
    {
        emit socket->events(nlohmann::json{{"type", type}, {"data", data}});
    }

    std::optional<Chat> cachedChat(std::int64_t id) { return wait(db->getChatById(id)); }
    QStringList messageIds(const QString &chatId)
    {
        QStringList ids;
        for (const Message &m : wait(db->getMessages(chatId)))
            ids.append(m.id);
        ids.sort();
        return ids;
    }
    std::optional<Message> cachedMessage(const QString &chatId, const QString &id)
    {
        for (const Message &m : wait(db->getMessages(chatId)))
            if (m.id == id)
                return m;
        return std::nullopt;
    }
    // One text column of a read-only query, in row order.
    QStringList column(const QString &sql, const QVariantList &arguments = {})
    {
        QStringList values;
        for (const QVariantMap &row : wait(db->readOnlyQuery(sql, arguments)))
            values.append(row.first().toString());
        return values;
    }
    std::optional<QString> meta(const QString &key)
    {
        const auto values = column(QStringLiteral("SELECT value FROM sync_meta WHERE key = ?"), {key});
        return values.isEmpty() ? std::nullopt : std::optional<QString>(values.first());
    }

    QTemporaryDir dir;
    std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>();
    std::shared_ptr<ApiDataSource> api = std::make_shared<ApiDataSource>(http);
    std::unique_ptr<LocalDatabase> db;
    std::unique_ptr<SocketDataSource> socket;
    std::shared_ptr<DmRepository> dm;
    std::unique_ptr<SyncService> service;
};

} // namespace moxil::test
