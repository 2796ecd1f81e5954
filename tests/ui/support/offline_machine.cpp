// Every widget test starts as on a machine with no way out: the position source answers at once that it has no
// position, and map tiles come from a closed loopback port.
//
// The machine's own positioning answers differently from machine to machine and keeps a request open for up
// to 16 s; one still open when the test program ends is reported as a leak by the sanitized run. Tiles from the
// public server would make the tests reach the internet. Fixtures that need a position or a tile server install
// their own before their test; this listener puts the offline defaults back before the next one.

#include "ui/support/fake_location_service.h"

#include <gtest/gtest.h>

namespace moxil::test {
namespace {

class OfflineMachine final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override
    {
        auto location = std::make_shared<FakeLocationService>();
        location->position.reset();
        LocationService::setInstance(std::move(location));
        qputenv("MOXIL_TILE_URL", "http://127.0.0.1:1/{z}/{x}/{y}.png");
    }
};

[[maybe_unused]] const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new OfflineMachine);
    return true;
}();

} // namespace
} // namespace moxil::test
