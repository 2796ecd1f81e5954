#pragma once

// Shared set-up of the end-to-end tests: a temporary databases folder, the real keyring under this
// process's own service, a protocol context on the test thread for making keys, and the Node.js sender that
// speaks the protocol through an independent implementation.

#include "core/db/database_paths.h"
#include "data/datasources/signal/openssl_crypto_provider.h"
#include "data/datasources/signal/persistent_signal_store.h"
#include "data/datasources/signal/signal_service.h"
#include "platform/secure_store.h"
#include "support/test_stores.h"
#include "support/wait.h"

#include <curve.h>
#include <key_helper.h>
#include <ratchet.h>
#include <session_pre_key.h>
#include <sqlite3.h>

#include <QCoroTask>
#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace moxil::test {

// Runs a task that must fail and returns its exception.
template<typename E, typename T> E awaitFailure(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const E &error) {
        return error;
    }
    throw std::runtime_error("the operation did not fail as expected");
}

class SignalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        setDatabasesDirectory(m_dir.path());
        m_secure = useTestKeyring(); // also keeps preferences in a folder of this process
        ASSERT_EQ(signal_context_create(&m_context, nullptr), 0);
        signal_context_set_crypto_provider(m_context, &opensslCryptoProvider());
    }

    void TearDown() override
    {
        // Leaves no keys in the keyring and no instance for the next test.
        awaitTask(PersistentSignalStore::wipe());
        setDatabasesDirectory(QString());
        signal_context_destroy(m_context);
    }

    std::optional<QString> secureRead(const QString &key) { return awaitTask(m_secure->read(key)); }
    void secureWrite(const QString &key, const QString &value) { awaitTask(m_secure->write(key, value)); }
    void secureRemove(const QString &key) { awaitTask(m_secure->remove(key)); }

    // A second connection to the store's file, for placing rows and looking at the schema.
    void sql(const QString &statement, const QByteArray &blob = {}, std::optional<int64_t> id = {})
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(PersistentSignalStore::databasePath().toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_stmt *stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, statement.toUtf8().constData(), -1, &stmt, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        int index = 1;
        if (id)
            sqlite3_bind_int64(stmt, index++, *id);
        if (!blob.isNull())
            sqlite3_bind_blob(stmt, index++, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }

    QStringList queryTexts(const QString &statement)
    {
        QStringList rows;
        sqlite3 *db = nullptr;
        if (sqlite3_open(PersistentSignalStore::databasePath().toUtf8().constData(), &db) != SQLITE_OK)
            throw std::runtime_error("cannot open the store's file");
        // The store may be opening its file (WAL recovery) right now: wait for it rather than read nothing,
        // which a wait for "no rows left" would take for its answer.
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt *stmt = nullptr;
        int step = sqlite3_prepare_v2(db, statement.toUtf8().constData(), -1, &stmt, nullptr);
        if (step == SQLITE_OK) {
            while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
                QStringList columns;
                for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                    columns << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)));
                rows << columns.join(QLatin1Char('|'));
            }
        }
        // A table that is not there reads as no rows; a read cut short (the file still busy) is a failure.
        const bool cutShort = stmt ? step != SQLITE_DONE : step == SQLITE_BUSY || step == SQLITE_LOCKED;
        const std::string failure = cutShort ? sqlite3_errmsg(db) : std::string();
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        if (!failure.empty())
            throw std::runtime_error("cannot read the store's file: " + failure);
        return rows;
    }

    static QByteArray serialize(const ec_public_key *key)
    {
        signal_buffer *buffer = nullptr;
        if (ec_public_key_serialize(&buffer, key) < 0)
            throw std::runtime_error("cannot serialize a public key");
        QByteArray bytes = toByteArray(buffer);
        signal_buffer_free(buffer);
        return bytes;
    }

    SignalRef<ec_public_key> newPublicKey()
    {
        SignalRef<ec_key_pair> pair;
        if (curve_generate_key_pair(m_context, pair.out()) < 0)
            throw std::runtime_error("cannot generate a key pair");
        ec_public_key *key = ec_key_pair_get_public(pair.get());
        signal_type_ref(reinterpret_cast<signal_type_base *>(key)); // outlives the pair
        return SignalRef<ec_public_key>(key);
    }

    // Makes a signed pre-key and a one-time pre-key for `store`'s identity, places those asked for in its
    // file and returns the bundle a sender would fetch. Ids not placed are still named in the bundle.
    nlohmann::json makeBundle(PersistentSignalStore &store, uint32_t signedPreKeyId, std::optional<uint32_t> preKeyId,
        bool placeSigned = true, bool placePreKey = true)
    {
        const auto identity = awaitTask(store.getIdentityKeyPair());
        const uint32_t registrationId = awaitTask(store.getLocalRegistrationId());

        SignalRef<session_signed_pre_key> signedPreKey;
        if (signal_protocol_key_helper_generate_signed_pre_key(signedPreKey.out(), identity.get(), signedPreKeyId,
                uint64_t(QDateTime::currentMSecsSinceEpoch()), m_context)
            < 0)
            throw std::runtime_error("cannot generate a signed pre-key");
        if (placeSigned) {
            signal_buffer *record = nullptr;
            session_signed_pre_key_serialize(&record, signedPreKey.get());
            sql(QStringLiteral("INSERT INTO signed_prekeys (id, record) VALUES (?, ?)"), toByteArray(record),
                signedPreKeyId);
            signal_buffer_free(record);
        }
        const QByteArray signature(
            reinterpret_cast<const char *>(session_signed_pre_key_get_signature(signedPreKey.get())),
            qsizetype(session_signed_pre_key_get_signature_len(signedPreKey.get())));

        nlohmann::json bundle = {
            { "registrationId", registrationId },
            { "identityKey", serialize(ratchet_identity_key_pair_get_public(identity.get())).toBase64().toStdString() },
            { "signedPreKey",
                { { "keyId", signedPreKeyId },
                    { "publicKey",
                        serialize(ec_key_pair_get_public(session_signed_pre_key_get_key_pair(signedPreKey.get())))
                            .toBase64()
                            .toStdString() },
                    { "signature", signature.toBase64().toStdString() } } },
        };
        if (preKeyId) {
            SignalRef<ec_key_pair> pair;
            SignalRef<session_pre_key> preKey;
            if (curve_generate_key_pair(m_context, pair.out()) < 0
                || session_pre_key_create(preKey.out(), *preKeyId, pair.get()) < 0)
                throw std::runtime_error("cannot generate a pre-key");
            if (placePreKey) {
                signal_buffer *record = nullptr;
                session_pre_key_serialize(&record, preKey.get());
                sql(QStringLiteral("INSERT INTO prekeys (id, record) VALUES (?, ?)"), toByteArray(record), *preKeyId);
                signal_buffer_free(record);
            }
            bundle["preKey"] = { { "keyId", *preKeyId },
                { "publicKey", serialize(ec_key_pair_get_public(pair.get())).toBase64().toStdString() } };
        }
        return bundle;
    }

    // Runs the Node.js sender on a plan (see interop/sender.js) and returns its output.
    static nlohmann::json runSender(const nlohmann::json &plan)
    {
        const QString folder = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/interop");
        if (!QFileInfo::exists(folder + QStringLiteral("/node_modules/libsignal/package.json")))
            throw std::runtime_error("npm package libsignal is not installed: run scripts/setup");
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        if (node.isEmpty())
            throw std::runtime_error("node is not installed: run scripts/setup");
        QProcess process;
        process.setWorkingDirectory(folder);
        process.start(node, { folder + QStringLiteral("/sender.js") });
        if (!process.waitForStarted(30000))
            throw std::runtime_error("cannot start node");
        process.write(QByteArray::fromStdString(plan.dump()));
        process.closeWriteChannel();
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            throw std::runtime_error("the Node.js sender failed: " + process.readAllStandardError().toStdString());
        return nlohmann::json::parse(process.readAllStandardOutput().toStdString());
    }

    QTemporaryDir m_dir;
    std::shared_ptr<SecureStore> m_secure;
    signal_context *m_context = nullptr;
};

} // namespace moxil::test
