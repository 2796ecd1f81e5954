// Pools registered to be joined before exit: the registry outlives everything that registers with it, including
// objects that are themselves only destroyed by the exit clean-up.

#include "core/utils/exit_joined_pools.h"

#include <gtest/gtest.h>

#include <QThreadPool>

#include <cstdlib>
#include <optional>

namespace moxil {
namespace {

// The encryption store is held by a function-local static and let go of during the exit clean-up; the static
// here is created before the registry, so the exit destroys it after the registry would be gone.
TEST(ExitJoinedPoolDeathTest, APoolLetGoOfDuringTheExitCleanUpUnregistersSafely)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, where this test creates the registry
    EXPECT_EXIT(
        {
            struct HeldUntilExit {
                QThreadPool pool;
                std::optional<ExitJoinedPool> joined;
            };
            static HeldUntilExit held;
            held.joined.emplace(held.pool);
            held.pool.start([] {});
            joinExitJoinedPools();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace moxil
