/*
 * Exercises the encryption store's opening and persistence. The first opening writes an identity
 * key pair as Base64, a registration id and a random device id to secure storage, and creates a
 * version-2 SQLite schema. Later openings reuse these values; a version-1 file is upgraded with
 * its rows kept, and a newer version is refused without being touched. Corrupt stored values make
 * the opening fail and stay as they were. Further tests cover the identity, session and pre-key
 * calls and the "name:device" address key.
 */
#include "data/datasources/signal/signal_protocol_error.h"
#include "signal_test_support.h"

#include <session_record.h>

#include <QRegularExpression>

namespace moxil::test {
namespace {

using StoreTest = SignalTest;

// The registration id must fall in 1..16380 and match the stored decimal text. The device id must
// parse as a random (version 4) UUID.
TEST_F(StoreTest, FirstOpeningWritesKeyMaterialAndCreatesTheTables)
{
    const auto store = awaitTask(PersistentSignalStore::open());

    const auto pairText = secureRead(QStringLiteral("signal_identity_keypair"));
    const auto idText = secureRead(QStringLiteral("signal_registration_id"));
    const auto deviceId = secureRead(QStringLiteral("signal_device_id"));
    ASSERT_TRUE(pairText && idText && deviceId);

    const uint32_t registrationId = awaitTask(store->getLocalRegistrationId());
    EXPECT_EQ(*idText, QString::number(registrationId));
    EXPECT_GE(registrationId, 1u);
    EXPECT_LE(registrationId, 16380u);
    EXPECT_EQ(QUuid::fromString(*deviceId).version(), QUuid::Random);

    // The stored text is the Base64 of the pair the store holds.
    const auto pair = awaitTask(store->getIdentityKeyPair());
    // The pair the store holds is serialized with libsignal, and its Base64 must equal the stored
    // text byte for byte. The buffer is owned here and freed after the comparison.
    signal_buffer *serialized = nullptr;
    ASSERT_EQ(ratchet_identity_key_pair_serialize(&serialized, pair.get()), 0);
    EXPECT_EQ(*pairText, QString::fromLatin1(toByteArray(serialized).toBase64()));
    signal_buffer_free(serialized);

    // Ordering by rowid lists the tables in the order they were created, so this also pins that
    // order. It is five tables under schema version 2.
    EXPECT_EQ(queryTexts(QStringLiteral("PRAGMA user_version")), QStringList { QStringLiteral("2") });
    EXPECT_EQ(queryTexts(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                        "'sqlite_%' ORDER BY rowid")),
        (QStringList { "prekeys", "signed_prekeys", "sessions", "trusted_identities", "pending_plaintexts" }));
    // Each row reads name|type|pk|notnull. The address is the TEXT primary key, and identity_key
    // is a BLOB that must not be null.
    EXPECT_EQ(
        queryTexts(QStringLiteral("SELECT name, type, pk, \"notnull\" FROM pragma_table_info('trusted_identities')")),
        (QStringList { "address|TEXT|1|0", "identity_key|BLOB|0|1" }));
    EXPECT_EQ(queryTexts(QStringLiteral("SELECT name, type, pk, \"notnull\" FROM pragma_table_info('prekeys')")),
        (QStringList { "id|INTEGER|1|0", "record|BLOB|0|1" }));
    EXPECT_TRUE(queryTexts(QStringLiteral("SELECT * FROM sessions")).isEmpty());
}

// The schema is built by hand as a version-1 file, without pending_plaintexts. It holds one
// session row whose record is the two bytes 01 02.
TEST_F(StoreTest, VersionOneFileIsUpgradedKeepingItsRows)
{
    // A file as the first version left it, with a session in it.
    for (const char *statement : { "CREATE TABLE prekeys (id INTEGER PRIMARY KEY, record BLOB NOT NULL)",
             "CREATE TABLE signed_prekeys (id INTEGER PRIMARY KEY, record BLOB NOT NULL)",
             "CREATE TABLE sessions (address TEXT PRIMARY KEY, record BLOB NOT NULL)",
             "CREATE TABLE trusted_identities (address TEXT PRIMARY KEY, identity_key BLOB NOT NULL)",
             "INSERT INTO sessions (address, record) VALUES ('15:3', x'0102')", "PRAGMA user_version = 1" })
        sql(QString::fromLatin1(statement));

    const auto store = awaitTask(PersistentSignalStore::open());
    // After the upgrade the version reads 2 and the session row comes back unchanged as hex 0102.
    // The new pending_plaintexts table exists with its six columns, starting empty.
    EXPECT_EQ(queryTexts(QStringLiteral("PRAGMA user_version")), QStringList { QStringLiteral("2") });
    EXPECT_EQ(queryTexts(QStringLiteral("SELECT address, hex(record) FROM sessions")),
        QStringList { QStringLiteral("15:3|0102") });
    EXPECT_TRUE(awaitTask(store->pendingPlaintexts()).isEmpty());
    EXPECT_EQ(queryTexts(QStringLiteral("SELECT name FROM pragma_table_info('pending_plaintexts')")),
        (QStringList { "id", "envelope_id", "message", "plaintext", "stored", "created_at" }));

    // A newer file than this program knows is refused, not changed.
    awaitTask(store->_close());
    // The store is closed before the version is raised to 3. Opening then throws StateError, and
    // the session row is still there.
    sql(QStringLiteral("PRAGMA user_version = 3"));
    EXPECT_THROW(awaitTask(PersistentSignalStore::open()), StateError);
    EXPECT_EQ(queryTexts(QStringLiteral("SELECT address FROM sessions")), QStringList { QStringLiteral("15:3") });
}

// The first instance is released before reopening. The second saveIdentity returns true only if
// the trusted row written by the first instance was read back from the file.
TEST_F(StoreTest, ReopeningKeepsTheIdentityAndTheRows)
{
    auto first = awaitTask(PersistentSignalStore::open());
    const auto pairText = secureRead(QStringLiteral("signal_identity_keypair"));
    const uint32_t registrationId = awaitTask(first->getLocalRegistrationId());
    const auto key = newPublicKey();
    awaitTask(first->saveIdentity({ QStringLiteral("15"), 3 }, key));
    first.reset();

    const auto second = awaitTask(PersistentSignalStore::open());
    EXPECT_EQ(awaitTask(second->getLocalRegistrationId()), registrationId);
    EXPECT_EQ(secureRead(QStringLiteral("signal_identity_keypair")), pairText);
    EXPECT_TRUE(awaitTask(second->saveIdentity({ QStringLiteral("15"), 3 }, key)));
}

// With only the registration id removed, opening generates a new key pair and writes a new id for
// it. The device id stays as it was.
TEST_F(StoreTest, MissingRegistrationIdReplacesThePairButKeepsTheDeviceId)
{
    awaitTask(PersistentSignalStore::open());
    const auto pairText = secureRead(QStringLiteral("signal_identity_keypair"));
    const auto deviceId = secureRead(QStringLiteral("signal_device_id"));
    secureRemove(QStringLiteral("signal_registration_id"));

    const auto store = awaitTask(PersistentSignalStore::open());
    const auto newPair = secureRead(QStringLiteral("signal_identity_keypair"));
    ASSERT_TRUE(newPair);
    EXPECT_NE(newPair, pairText);
    EXPECT_EQ(secureRead(QStringLiteral("signal_registration_id")),
        QString::number(awaitTask(store->getLocalRegistrationId())));
    EXPECT_EQ(secureRead(QStringLiteral("signal_device_id")), deviceId);
}

// Each case overwrites both stored values. "AAECAw==" is valid Base64 but too short to be a key
// pair. "12a" and "-5" both fail the decimal check, so a sign is not accepted. The error message
// must contain the case's expected text.
TEST_F(StoreTest, CorruptStoredValuesFailTheOpening)
{
    awaitTask(PersistentSignalStore::open());
    const auto goodPair = *secureRead(QStringLiteral("signal_identity_keypair"));
    const auto goodId = *secureRead(QStringLiteral("signal_registration_id"));
    struct Case {
        QString pair;
        QString id;
        QString expected;
    };
    const Case cases[] = {
        { QStringLiteral("not base64!"), goodId, QStringLiteral("not Base64") },
        { QStringLiteral("AAECAw=="), goodId, QStringLiteral("not a valid key pair") },
        { goodPair, QStringLiteral("12a"), QStringLiteral("not a decimal integer") },
        { goodPair, QStringLiteral("-5"), QStringLiteral("not a decimal integer") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pair.toStdString() + " / " + c.id.toStdString());
        secureWrite(QStringLiteral("signal_identity_keypair"), c.pair);
        secureWrite(QStringLiteral("signal_registration_id"), c.id);
        const auto error = awaitFailure<FormatError>(PersistentSignalStore::open());
        EXPECT_TRUE(error.message().contains(c.expected)) << error.what();
        // A failed opening never replaces what is stored.
        EXPECT_EQ(secureRead(QStringLiteral("signal_identity_keypair")), c.pair);
    }
}

// saveIdentity returns true only when the address already had a key. A null key returns false and
// writes no row. Saving a different key for a known address still leaves one row for it.
TEST_F(StoreTest, SaveIdentityReportsWhetherTheAddressWasKnown)
{
    const auto store = awaitTask(PersistentSignalStore::open());
    const SignalAddress address { QStringLiteral("15"), 3 };
    const auto key = newPublicKey();
    const auto other = newPublicKey();

    EXPECT_FALSE(awaitTask(store->saveIdentity(address, SignalRef<ec_public_key>())));
    EXPECT_TRUE(queryTexts(QStringLiteral("SELECT address FROM trusted_identities")).isEmpty());

    EXPECT_FALSE(awaitTask(store->saveIdentity(address, key)));
    EXPECT_TRUE(awaitTask(store->saveIdentity(address, key)));
    EXPECT_TRUE(awaitTask(store->saveIdentity(address, other)));
    EXPECT_EQ(
        queryTexts(QStringLiteral("SELECT address FROM trusted_identities")), QStringList { QStringLiteral("15:3") });
    // Another device of the same user is another address.
    EXPECT_FALSE(awaitTask(store->saveIdentity({ QStringLiteral("15"), 4 }, key)));
}

// An address with no saved key trusts any non-null key. Once a key is saved, only that key is
// trusted, and a null key is never trusted.
TEST_F(StoreTest, IsTrustedIdentityTrustsTheFirstKeyAndThenOnlyThatKey)
{
    const auto store = awaitTask(PersistentSignalStore::open());
    const SignalAddress address { QStringLiteral("15"), 3 };
    const auto key = newPublicKey();
    const auto other = newPublicKey();

    EXPECT_FALSE(awaitTask(store->isTrustedIdentity(address, SignalRef<ec_public_key>())));
    EXPECT_TRUE(awaitTask(store->isTrustedIdentity(address, other)));
    awaitTask(store->saveIdentity(address, key));
    EXPECT_TRUE(awaitTask(store->isTrustedIdentity(address, key)));
    EXPECT_FALSE(awaitTask(store->isTrustedIdentity(address, other)));
}

// Loading an unknown address gives a fresh record, not null, and does not make the address count
// as having a session. Storing even that fresh record does, for that device only, and this
// survives reopening.
TEST_F(StoreTest, SessionsAreEmptyUntilStoredAndSurviveReopening)
{
    auto store = awaitTask(PersistentSignalStore::open());
    const SignalAddress address { QStringLiteral("15"), 3 };

    const auto empty = awaitTask(store->loadSession(address));
    ASSERT_TRUE(empty);
    EXPECT_EQ(session_record_is_fresh(empty.get()), 1);
    EXPECT_FALSE(awaitTask(store->containsSession(address)));

    awaitTask(store->storeSession(address, empty));
    EXPECT_TRUE(awaitTask(store->containsSession(address)));
    EXPECT_FALSE(awaitTask(store->containsSession({ QStringLiteral("15"), 4 })));
    EXPECT_EQ(queryTexts(QStringLiteral("SELECT address FROM sessions")), QStringList { QStringLiteral("15:3") });

    store.reset();
    store = awaitTask(PersistentSignalStore::open());
    EXPECT_TRUE(awaitTask(store->containsSession(address)));
    EXPECT_TRUE(awaitTask(store->loadSession(address)));
}

// makeBundle stores signed pre-key 5 and one-time pre-key 7, as the loads below confirm. A removed
// id and an id never stored both fail with SG_ERR_INVALID_KEY_ID and their own message text.
TEST_F(StoreTest, PreKeysLoadUntilRemovedAndMissingIdsFailWithTheirTexts)
{
    const auto store = awaitTask(PersistentSignalStore::open());
    makeBundle(*store, 5, 7);

    const auto preKey = awaitTask(store->loadPreKey(7));
    EXPECT_EQ(session_pre_key_get_id(preKey.get()), 7u);
    const auto signedPreKey = awaitTask(store->loadSignedPreKey(5));
    EXPECT_EQ(session_signed_pre_key_get_id(signedPreKey.get()), 5u);

    awaitTask(store->removePreKey(7));
    auto error = awaitFailure<SignalProtocolError>(store->loadPreKey(7));
    EXPECT_EQ(error.message(), QStringLiteral("No prekey with id 7"));
    EXPECT_EQ(error.code(), SG_ERR_INVALID_KEY_ID);

    error = awaitFailure<SignalProtocolError>(store->loadSignedPreKey(9));
    EXPECT_EQ(error.message(), QStringLiteral("No signed prekey 9"));
    EXPECT_EQ(error.code(), SG_ERR_INVALID_KEY_ID);
}

TEST_F(StoreTest, AddressKeyIsNameColonDevice)
{
    // The key joins name and device with a colon. A name of 2^53+1, which a double cannot hold
    // exactly, comes through unchanged because it stays text.
    EXPECT_EQ(PersistentSignalStore::_addrKey({ QStringLiteral("15"), 3 }), QStringLiteral("15:3"));
    EXPECT_EQ(PersistentSignalStore::_addrKey({ QStringLiteral("9007199254740993"), 0 }),
        QStringLiteral("9007199254740993:0"));
}

} // namespace
} // namespace moxil::test
