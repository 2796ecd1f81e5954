#pragma once

// Shared set-up of the map widget tests: a loopback tile server, a cache folder of the test's own and a
// shown map view on that server.

#include "map/map_view.h"
#include "map/tile_server.h"
#include "map/tile_store.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace moxil::test {

class MapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cacheDir.isValid());
        map::TileStore::setCacheFolder(cacheDir.path());
    }
    void TearDown() override { map::TileStore::setCacheFolder({}); }

    map::TileSource source() const { return { server.urlTemplate(), "MoxilMapTest/1.0 (test.moxil)" }; }

    // A shown view of the given size at a camera.
    std::unique_ptr<map::MapView> makeView(QSize size, map::LatLng centre, double zoom)
    {
        auto view = std::make_unique<map::MapView>(source());
        view->resize(size);
        view->moveTo(centre, zoom);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }

    QTemporaryDir cacheDir;
    TileServer server;
};

} // namespace moxil::test
