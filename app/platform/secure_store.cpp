#include "platform/secure_store.h"

#include "core/utils/errors.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <qt6keychain/keychain.h>

#include <QHash>

#include <mutex>

namespace moxil {

namespace {
std::mutex instanceMutex;
std::shared_ptr<SecureStore> currentInstance;

template<typename JobT> QCoro::Task<JobT *> runJob(JobT *job)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    co_return job;
}

// What this process last read from or wrote to the keyring, per service and key. libsecret (0.20.5) keeps
// about a kilobyte of every lookup's D-Bus reply for good, and the REST client reads the token for every
// request: each key is read from the keyring once. Every write and removal of this process goes through
// here, so the copy stays true; the keyring is not watched for other programs' changes.
class KeyringCopy {
public:
    struct Ticket {
        QString id;
        quint64 version;
    };

    std::optional<std::optional<QString>> find(const QString &id)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_values.constFind(id);
        if (it == m_values.constEnd())
            return std::nullopt;
        return *it;
    }
    // Taken before a keyring request: a later change of the same key makes the request's answer stale.
    Ticket begin(const QString &id)
    {
        std::lock_guard lock(m_mutex);
        quint64 &version = m_versions[id];
        ++version;
        m_values.remove(id);
        return { id, version };
    }
    Ticket peek(const QString &id)
    {
        std::lock_guard lock(m_mutex);
        return { id, m_versions.value(id) };
    }
    void settle(const Ticket &ticket, std::optional<QString> value)
    {
        std::lock_guard lock(m_mutex);
        if (m_versions.value(ticket.id) == ticket.version)
            m_values.insert(ticket.id, std::move(value));
    }

private:
    std::mutex m_mutex;
    QHash<QString, std::optional<QString>> m_values; // nullopt: the keyring holds nothing under the key
    QHash<QString, quint64> m_versions;
};

KeyringCopy &keyringCopy()
{
    static KeyringCopy copy;
    return copy;
}

QString copyId(const QString &service, const QString &key)
{
    return service + QLatin1Char('\n') + key;
}

[[noreturn]] void fail(const QKeychain::Job &job, const QString &what)
{
    throw StateError(QStringLiteral("Secure store %1 failed: %2").arg(what, job.errorString()));
}
} // namespace

std::shared_ptr<SecureStore> SecureStore::instance()
{
    std::lock_guard lock(instanceMutex);
    if (!currentInstance)
        currentInstance = std::make_shared<KeychainSecureStore>();
    return currentInstance;
}

void SecureStore::setInstance(std::shared_ptr<SecureStore> store)
{
    std::lock_guard lock(instanceMutex);
    currentInstance = std::move(store);
}

QCoro::Task<bool> SecureStore::removeIfEqual(QString key, std::optional<QString> expected)
{
    const std::optional<QString> current = co_await read(key);
    if (current != expected)
        co_return false;
    if (current)
        co_await remove(std::move(key));
    co_return true;
}

KeychainSecureStore::KeychainSecureStore(QString service)
    : m_service(std::move(service))
{
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    const QString id = copyId(m_service, key);
    if (auto known = keyringCopy().find(id)) {
        // Still answered from the event loop, as a keyring answer is: callers may rely on read() suspending.
        QTimer turn;
        turn.setSingleShot(true);
        turn.start(0);
        co_await turn;
        co_return *known;
    }
    const KeyringCopy::Ticket ticket = keyringCopy().peek(id);
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    std::unique_ptr<QKeychain::ReadPasswordJob> owner(co_await runJob(job));
    if (job->error() == QKeychain::EntryNotFound) {
        keyringCopy().settle(ticket, std::nullopt);
        co_return std::nullopt;
    }
    if (job->error() != QKeychain::NoError)
        fail(*job, QStringLiteral("read"));
    keyringCopy().settle(ticket, job->textData());
    co_return job->textData();
}

QCoro::Task<void> KeychainSecureStore::write(QString key, QString value)
{
    const KeyringCopy::Ticket ticket = keyringCopy().begin(copyId(m_service, key));
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    std::unique_ptr<QKeychain::WritePasswordJob> owner(co_await runJob(job));
    if (job->error() != QKeychain::NoError)
        fail(*job, QStringLiteral("write"));
    keyringCopy().settle(ticket, value);
}

QCoro::Task<void> KeychainSecureStore::remove(QString key)
{
    const KeyringCopy::Ticket ticket = keyringCopy().begin(copyId(m_service, key));
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    std::unique_ptr<QKeychain::DeletePasswordJob> owner(co_await runJob(job));
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        fail(*job, QStringLiteral("delete"));
    keyringCopy().settle(ticket, std::nullopt);
}

} // namespace moxil
