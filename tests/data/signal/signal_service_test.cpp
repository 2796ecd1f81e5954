/*
 * Checks how SignalService::instance() and PersistentSignalStore::wipe() share state through the
 * keyring, the store's database file and a kept instance. The SignalTest fixture supplies the
 * keyring and a temporary databases folder. Concurrent first calls resolve to one object, and
 * later calls return it. An opening that fails keeps nothing, so the next call tries again. wipe()
 * closes the held store, deletes the file and the three keyring entries, and the next instance()
 * builds new keys. The fixture's TearDown also wipes, so each test begins with no keys and no
 * instance.
 */
#include "core/utils/errors.h"
#include "platform/preferences.h"
#include "signal_test_support.h"

#include <QFile>

namespace moxil::test {
namespace {

using ServiceTest = SignalTest;

TEST_F(ServiceTest, InstanceIsKeptAndConcurrentFirstCallsShareOneOpening)
{
    // Both calls are made before either task is awaited, so the second cannot pick up a finished
    // instance from the first; the equality below shows they resolved to one object.
    auto first = SignalService::instance();
    auto second = SignalService::instance();
    const auto a = awaitTask(std::move(first));
    const auto b = awaitTask(std::move(second));
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    // A call made after both have finished returns the kept instance instead of opening again.
    EXPECT_EQ(awaitTask(SignalService::instance()), a);

    // The one key pair in the keyring is the one the instance holds.
    signal_buffer *serialized = nullptr;
    // The keyring entry holds the Base64 of this serialization, so the pair the store holds is
    // serialized here for comparison.
    ASSERT_EQ(ratchet_identity_key_pair_serialize(&serialized, awaitTask(a->store()->getIdentityKeyPair()).get()), 0);
    EXPECT_EQ(
        secureRead(QStringLiteral("signal_identity_keypair")), QString::fromLatin1(toByteArray(serialized).toBase64()));
    signal_buffer_free(serialized);
}

TEST_F(ServiceTest, FailedOpeningKeepsNoInstance)
{
    // An identity entry that is not a readable key pair makes the opening fail with FormatError;
    // the registration id is valid, so only the key pair is at fault.
    secureWrite(QStringLiteral("signal_identity_keypair"), QStringLiteral("%%%"));
    secureWrite(QStringLiteral("signal_registration_id"), QStringLiteral("12"));
    // The failure is not kept as an instance: the second call reads the keyring again and fails
    // the same way.
    awaitFailure<FormatError>(SignalService::instance());
    awaitFailure<FormatError>(SignalService::instance()); // tried again, still corrupt

    // Once wipe() has removed the corrupt entries, opening succeeds and makes fresh keys.
    awaitTask(PersistentSignalStore::wipe());
    EXPECT_TRUE(awaitTask(SignalService::instance()));
}

TEST_F(ServiceTest, WipeDropsTheInstanceAndDeletesKeysAndFile)
{
    const auto before = awaitTask(SignalService::instance());
    const auto oldPair = secureRead(QStringLiteral("signal_identity_keypair"));
    const QString path = PersistentSignalStore::databasePath();
    ASSERT_TRUE(QFile::exists(path));

    awaitTask(PersistentSignalStore::wipe());
    EXPECT_FALSE(QFile::exists(path));
    for (const char *key : { "signal_identity_keypair", "signal_registration_id", "signal_device_id" })
        EXPECT_FALSE(secureRead(QString::fromLatin1(key))) << key;
    // The old instance's store is closed: it cannot write into whatever comes next.
    awaitFailure<StateError>(before->store()->containsSession({ QStringLiteral("1"), 1 }));

    const auto after = awaitTask(SignalService::instance());
    EXPECT_NE(after, before);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_NE(secureRead(QStringLiteral("signal_identity_keypair")), oldPair);
}

TEST_F(ServiceTest, WipeWithoutFileStillDeletesTheKeys)
{
    // The keys exist but no database file was ever created, so wipe() must not stop at the missing
    // file.
    for (const char *key : { "signal_identity_keypair", "signal_registration_id", "signal_device_id" })
        secureWrite(QString::fromLatin1(key), QStringLiteral("left over"));
    ASSERT_FALSE(QFile::exists(PersistentSignalStore::databasePath()));

    awaitTask(PersistentSignalStore::wipe());
    for (const char *key : { "signal_identity_keypair", "signal_registration_id", "signal_device_id" })
        EXPECT_FALSE(secureRead(QString::fromLatin1(key))) << key;
}

TEST_F(ServiceTest, MyDeviceRowIdReadsThePreference)
{
    const QString key = QStringLiteral("signal_device_row_id");
    const auto service = awaitTask(SignalService::instance());

    Preferences::remove(key);
    const auto error = awaitFailure<StateError>(service->myDeviceRowId());
    EXPECT_EQ(error.message(), QStringLiteral("Signal device not registered \u2014 call initialise() first"));

    // The preference is read on each call, not at opening: a value set after the instance exists
    // is returned.
    Preferences::setInt(key, 4242);
    EXPECT_EQ(awaitTask(service->myDeviceRowId()), 4242);
    // Preferences live in a folder of this process, so the key is removed to keep it out of later
    // tests.
    Preferences::remove(key);
}

} // namespace
} // namespace moxil::test
