// OpenSSL's per-thread state on the threads of ours that call into it: a thread lets go of it while it finishes,
// so a thread that was waited for holds none, and the encryption store's worker is ended by the join every
// program makes before it exits. A thread still holding that state at exit frees it after OpenSSL's exit
// clean-up did (a double free under the sanitizers) or never (a leak).

#include "signal_test_support.h"

#include "core/utils/exit_joined_pools.h"

#include <signal_protocol.h>

#include <QThread>

#include <memory>

namespace moxil::test {
namespace {

class OpenSslThreadStateTest : public SignalTest {};

TEST_F(OpenSslThreadStateTest, QtThreadLetsGoOfItBeforeItIsWaitedFor)
{
    struct Case {
        const char *name;
        bool callsOpenSsl;
        int released;
    };
    const Case cases[] = { { "random bytes", true, 1 }, { "no OpenSSL work", false, 0 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = openSslThreadsReleased();
        int rc = SG_SUCCESS;
        std::unique_ptr<QThread> thread(QThread::create([&rc, &c] {
            if (c.callsOpenSsl) {
                uint8_t bytes[32];
                rc = opensslCryptoProvider().random_func(bytes, sizeof bytes, nullptr);
            }
        }));
        thread->start();
        ASSERT_TRUE(thread->wait(10000));
        EXPECT_EQ(rc, SG_SUCCESS);
        EXPECT_EQ(openSslThreadsReleased() - before, c.released);
    }
}

TEST_F(OpenSslThreadStateTest, JoinBeforeExitEndsTheEncryptionStoresWorker)
{
    // Opening generates the identity key pair on the worker: random bytes there.
    const std::shared_ptr<PersistentSignalStore> store = awaitTask(PersistentSignalStore::open());
    const int before = openSslThreadsReleased();
    EXPECT_GE(joinExitJoinedPools(), 1);
    EXPECT_EQ(openSslThreadsReleased() - before, 1);
    // The store still works: its next piece of work gets a new thread.
    EXPECT_GT(awaitTask(store->getLocalRegistrationId()), 0u);
}

} // namespace
} // namespace moxil::test
