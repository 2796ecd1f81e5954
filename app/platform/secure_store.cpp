#include "platform/secure_store.h"

#include "core/utils/errors.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

#include <mutex>

namespace moxil {

namespace {
std::mutex instanceMutex;
std::shared_ptr<SecureStore> currentInstance;

template<typename JobT>
QCoro::Task<JobT *> runJob(JobT *job)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    co_return job;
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

KeychainSecureStore::KeychainSecureStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    std::unique_ptr<QKeychain::ReadPasswordJob> owner(co_await runJob(job));
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        fail(*job, QStringLiteral("read"));
    co_return job->textData();
}

QCoro::Task<void> KeychainSecureStore::write(QString key, QString value)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    std::unique_ptr<QKeychain::WritePasswordJob> owner(co_await runJob(job));
    if (job->error() != QKeychain::NoError)
        fail(*job, QStringLiteral("write"));
}

QCoro::Task<void> KeychainSecureStore::remove(QString key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    std::unique_ptr<QKeychain::DeletePasswordJob> owner(co_await runJob(job));
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        fail(*job, QStringLiteral("delete"));
}

} // namespace moxil
