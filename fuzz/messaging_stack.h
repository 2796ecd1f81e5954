#pragma once

// A signed-in client's messaging stack for the fuzz programs, built once per process: FakeBackend on loopback,
// the secure store in memory, the cache (and the encryption store) in a temporary folder, the real web-socket
// link connected to the backend, the direct-message repository and the synchronisation service over them.
// Debug lines are dropped: the handlers log every event, and the programs run millions of them.

#include "core/db/database_paths.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/http_client.h"
#include "data/datasources/signal/signal_service.h"
#include "data/datasources/socket/socket_data_source.h"
#include "data/local/local_database.h"
#include "data/sync/dm_repository.h"
#include "data/sync/sync_service.h"
#include "platform/preferences.h"
#include "platform/secure_store.h"
#include "support/fake_backend.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QTemporaryDir>
#include <QTimer>

#include <openssl/crypto.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace moxil::fuzz {

class MemorySecureStore final : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        const auto it = values.constFind(key);
        co_return it == values.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<void> remove(QString key) override
    {
        values.remove(key);
        co_return;
    }

    QHash<QString, QString> values;
};

[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "fuzz harness: %s\n", what);
    std::abort();
}

namespace detail {

template<typename T> QCoro::Task<void> capture(QCoro::Task<T> task, std::optional<T> &result, std::exception_ptr &error)
{
    try {
        result.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
}

inline QCoro::Task<void> capture(QCoro::Task<void> task, std::exception_ptr &error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
}

} // namespace detail

// Runs a task to its end in a nested loop; rethrows its failure (QCoro::waitFor alone would never return from a
// task that fails after suspending).
template<typename T> T await(QCoro::Task<T> task)
{
    std::optional<T> result;
    std::exception_ptr error;
    QCoro::waitFor(detail::capture(std::move(task), result, error));
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void await(QCoro::Task<void> task)
{
    std::exception_ptr error;
    QCoro::waitFor(detail::capture(std::move(task), error));
    if (error)
        std::rethrow_exception(error);
}

// Debug lines of DmRepository saying an envelope did not decrypt, counted: a harness that sees one knows the
// encryption store is as it was without asking it.
inline int failedDecryptions = 0;

// Processes events until `done` holds; false when `limitMs` passed first. Waits for events, never sleeps.
inline bool spinUntil(const std::function<bool()> &done, int limitMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    QTimer wake; // the wait below ends at the latest with this timer
    wake.start(50);
    while (!done()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    }
    return true;
}

// The process's temporary folder and environment; call first, from LLVMFuzzerInitialize.
inline QTemporaryDir &startProcess()
{
    // OpenSSL's exit handler would end its per-thread state before the worker threads that hold some (the
    // encryption store's, the network's) have stopped; what those threads then hold is reported as leaked.
    // The state of threads still running at exit stays reachable without it.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
    // Temporary files in memory where possible: the cache and the encryption store commit on every input.
    static QTemporaryDir *dir = nullptr;
    if (QDir(QStringLiteral("/dev/shm")).exists())
        dir = new QTemporaryDir(QStringLiteral("/dev/shm/moxil-fuzz-XXXXXX"));
    else
        dir = new QTemporaryDir();
    if (!dir->isValid())
        fail("no temporary folder");
    // Registered before the programs' own exit handlers, so it runs after them, once the stack is down.
    std::atexit([] { delete dir; });
    qputenv("XDG_CONFIG_HOME", (dir->path() + QStringLiteral("/config")).toUtf8()); // preferences
    qputenv("XDG_CACHE_HOME", (dir->path() + QStringLiteral("/cache")).toUtf8());
    qputenv("XDG_DATA_HOME", (dir->path() + QStringLiteral("/data")).toUtf8());
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (text.startsWith(QLatin1String("DmRepository: dropped an envelope that did not decrypt"))
            || (text.startsWith(QLatin1String("DmRepository: acknowledging envelope"))
                && text.contains(QLatin1String("a duplicate of message"))))
            ++failedDecryptions;
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "%s\n", qPrintable(text));
            std::abort();
        }
    });
    return *dir;
}

struct MessagingStack {
    static constexpr std::int64_t deviceRowId = 7;

    // `folder` holds the client's files; `link` connects the socket and starts the service.
    MessagingStack(const QString &folder, bool link)
    {
        backend = std::make_unique<test::FakeBackend>();
        qputenv("MOXIL_API_BASE_URL", backend->baseUrl().toUtf8());
        secure = std::make_shared<MemorySecureStore>();
        SecureStore::setInstance(secure);
        userId = backend->accountByEmail(QString::fromLatin1(test::FakeBackend::knownEmail))->id;
        secure->values.insert(
            QString::fromLatin1(HttpClient::tokenKey), backend->issueToken(userId, 10LL * 365 * 24 * 3600));
        Preferences::setInt(QStringLiteral("signal_device_row_id"), deviceRowId);

        QDir().mkpath(folder);
        setDatabasesDirectory(folder);
        db = std::make_unique<LocalDatabase>();
        await(db->init());
        http = std::make_shared<HttpClient>();
        api = std::make_shared<ApiDataSource>(http);
        socket = std::make_unique<SocketDataSource>(*api);
        dm = std::make_shared<DmRepository>(api, http, *db);
        sync = std::make_unique<SyncService>(api, *db, dm, *socket);
        if (link) {
            await(sync->initialize(userId));
            if (!spinUntil([this] { return socket->isConnected() && backend->openSocketCount() == 1; }))
                fail("the socket link did not open");
        }
    }

    // Lets every queued cache job and what resumes after it run: each round completes one awaited step of
    // every handler in flight (the cache worker answers in order).
    void settle(int rounds)
    {
        for (int i = 0; i < rounds; ++i) {
            QCoreApplication::processEvents();
            try {
                (void)await(db->getBalance());
            } catch (const std::exception &) {
                fail("the cache stopped answering");
            }
        }
        QCoreApplication::processEvents();
    }

    // Takes everything down, the encryption store's worker thread with it; called at exit.
    void close()
    {
        // Handlers still waiting for a reply end first: a coroutine whose reply goes away with the network
        // manager never resumes, and its frame would be reported as lost.
        try {
            await(sync->reset());
        } catch (const std::exception &) {
        }
        spinUntil([] { return false; }, 300);
        sync.reset();
        socket.reset();
        dm.reset();
        settle(2);
        db.reset();
        api.reset();
        http.reset();
        SignalService::_dropInstance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        backend.reset();
    }

    std::unique_ptr<test::FakeBackend> backend;
    std::shared_ptr<MemorySecureStore> secure;
    std::int64_t userId = 0;
    std::unique_ptr<LocalDatabase> db;
    std::shared_ptr<HttpClient> http;
    std::shared_ptr<ApiDataSource> api;
    std::unique_ptr<SocketDataSource> socket;
    std::shared_ptr<DmRepository> dm;
    std::unique_ptr<SyncService> sync;
};

} // namespace moxil::fuzz
