// The tests' store set-ups (support/test_stores.h): a store a test installs for itself goes with it, so the next
// test of the program finds the store it had.

#include "support/test_stores.h"

#include <gtest/gtest.h>

#include <memory>

namespace moxil::test {
namespace {

TEST(TestStoresTest, AScopedStorePutsBackTheStoreItReplaced)
{
    const auto before = std::make_shared<MemorySecureStore>();
    const ScopedSecureStore outer(before);
    {
        const auto inside = std::make_shared<MemorySecureStore>();
        const ScopedSecureStore scoped(inside);
        EXPECT_EQ(SecureStore::instance(), inside);
    }
    EXPECT_EQ(SecureStore::instance(), before);
}

} // namespace
} // namespace moxil::test
