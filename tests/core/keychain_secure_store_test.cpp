// The production secure store against the real keyring (an unlocked Secret Service in the test session).

#include "platform/secure_store.h"

#include "support/test_stores.h"
#include "support/wait.h"

#include <QUuid>

#include <gtest/gtest.h>

using namespace moxil;
using moxil::test::awaitTask;

TEST(KeychainSecureStore, RoundTrip)
{
    KeychainSecureStore store(moxil::test::testKeyringService());
    const QString key = QStringLiteral("round-trip-") + QUuid::createUuid().toString(QUuid::WithoutBraces);

    EXPECT_EQ(awaitTask(store.read(key)), std::nullopt);

    awaitTask(store.write(key, QStringLiteral("first value ✓")));
    EXPECT_EQ(awaitTask(store.read(key)), QStringLiteral("first value ✓"));

    awaitTask(store.write(key, QStringLiteral("second")));
    EXPECT_EQ(awaitTask(store.read(key)), QStringLiteral("second"));

    // Another store of the same service sees the same entry: it lives in the keyring, not in the object.
    KeychainSecureStore other(moxil::test::testKeyringService());
    EXPECT_EQ(awaitTask(other.read(key)), QStringLiteral("second"));

    awaitTask(store.remove(key));
    EXPECT_EQ(awaitTask(store.read(key)), std::nullopt);
    EXPECT_NO_THROW(awaitTask(store.remove(key))); // removing a missing key is no failure
}

TEST(KeychainSecureStore, ServicesAreSeparate)
{
    const QString key = QStringLiteral("jwt_token");
    KeychainSecureStore mine(moxil::test::testKeyringService());
    KeychainSecureStore another(moxil::test::testKeyringService() + QStringLiteral("-other"));

    awaitTask(mine.write(key, QStringLiteral("mine")));
    EXPECT_EQ(awaitTask(another.read(key)), std::nullopt);
    awaitTask(mine.remove(key));
}

TEST(KeychainSecureStore, AReadAnsweredBeforeAWriteNeverHidesIt)
{
    // The read of a key this process has not seen yet is on its way to the keyring when a write starts: its
    // older answer ("nothing stored") must not become what later reads return.
    KeychainSecureStore store(moxil::test::testKeyringService());
    for (int round = 0; round < 3; ++round) {
        const QString key = QStringLiteral("overlap-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString value = QStringLiteral("value %1").arg(round);
        auto pendingRead = store.read(key);
        awaitTask(store.write(key, value));
        awaitTask(std::move(pendingRead));
        EXPECT_EQ(awaitTask(store.read(key)), value);
        KeychainSecureStore other(moxil::test::testKeyringService());
        EXPECT_EQ(awaitTask(other.read(key)), value);
        awaitTask(store.remove(key));
        EXPECT_EQ(awaitTask(other.read(key)), std::nullopt);
    }
}
