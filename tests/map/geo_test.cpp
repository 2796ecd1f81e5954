/*
 * Checks the Web Mercator helpers, tile URL building and bounding boxes. tileAt is checked against
 * slippy-map tile indices for a table of positions, including ones past the poles and at the
 * antimeridian. project and unproject must undo each other at whole and fractional zooms, and the
 * projected world must be tileSize·2^zoom pixels wide, with latitudes clamped to maxLatitude.
 * fitBounds is checked by projecting the box corners into viewport coordinates around the fitted
 * centre. The file ends with LatLngBounds::around and TileSource::urlFor.
 */
#include "map/geo.h"
#include "map/tile_source.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace moxil::map;

namespace {

// In every row the first element of the expected TileId equals the zoom, followed by the x and y
// tile indices.
struct TileCase {
    LatLng position;
    int zoom;
    TileId expected;
};

// Expected tiles from the usual slippy-map formulas; the last rows are outside the Mercator square.
class TileIndexTest : public ::testing::TestWithParam<TileCase> { };

TEST_P(TileIndexTest, TileAtMatchesTheSlippyMapScheme)
{
    const TileCase &c = GetParam();
    EXPECT_EQ(mercator::tileAt(c.position, c.zoom), c.expected);
}

// Worked example at zoom 10: x = (24.75 + 180) / 360 · 1024 ≈ 582.4, which floors to 582. At zoom
// 1 the point (0, 0) lies on a tile corner and goes to index 1. At zoom 3 there are 8 tiles
// across, and longitude 180 would give 8, but the expected index is held at 7.
INSTANTIATE_TEST_SUITE_P(Positions, TileIndexTest,
    ::testing::Values(TileCase { { 0, 0 }, 0, { 0, 0, 0 } }, TileCase { { 0, 0 }, 1, { 1, 1, 1 } },
        TileCase { { 59.43, 24.75 }, 10, { 10, 582, 300 } }, TileCase { { 40.7128, -74.006 }, 12, { 12, 1205, 1540 } },
        TileCase { { -33.8688, 151.2093 }, 15, { 15, 30147, 19663 } },
        TileCase { { 51.5074, -0.1278 }, 19, { 19, 261957, 174339 } }, TileCase { { 89.9, -180 }, 3, { 3, 0, 0 } },
        TileCase { { -89.9, 180 }, 3, { 3, 7, 7 } }));

// The zoom is a double because project and unproject accept fractional zooms.
class RoundTripTest : public ::testing::TestWithParam<std::pair<LatLng, double>> { };

TEST_P(RoundTripTest, UnprojectUndoesProject)
{
    const auto [position, zoom] = GetParam();
    // Projects to pixel space and back at the same zoom. The 1e-9 degree tolerance leaves room
    // only for rounding.
    const LatLng back = mercator::unproject(mercator::project(position, zoom), zoom);
    EXPECT_NEAR(back.latitude, position.latitude, 1e-9);
    EXPECT_NEAR(back.longitude, position.longitude, 1e-9);
}

// The rows lie near the poles and the antimeridian, and include zoom 22 and the fractional zooms
// 13.5 and 7.25.
INSTANTIATE_TEST_SUITE_P(Positions, RoundTripTest,
    ::testing::Values(std::pair { LatLng { 0, 0 }, 0.0 }, std::pair { LatLng { 59.43, 24.75 }, 13.5 },
        std::pair { LatLng { -33.8688, 151.2093 }, 19.0 }, std::pair { LatLng { 85.0, -179.99 }, 3.0 },
        std::pair { LatLng { -85.0, 179.99 }, 22.0 }, std::pair { LatLng { 40.71, -74.0 }, 7.25 }));

TEST(Mercator, WorldIsTwoToTheZoomTilesWide)
{
    // The tolerance scales with the world size, so zoom 19 is not held to an absolute pixel error.
    for (double zoom : { 0.0, 1.0, 5.5, 19.0 }) {
        // The south-east corner maps to (size, size) and the north-west corner to y = 0. The pixel
        // origin is therefore at the north-west, and y grows southward.
        const QPointF corner = mercator::project({ -maxLatitude, 180 }, zoom);
        const double size = tileSize * std::exp2(zoom);
        EXPECT_NEAR(corner.x(), size, 1e-6 * size);
        EXPECT_NEAR(corner.y(), size, 1e-6 * size);
        EXPECT_NEAR(mercator::project({ maxLatitude, -180 }, zoom).y(), 0, 1e-6 * size);
    }
}

TEST(Mercator, LatitudesBeyondTheLimitAreClamped)
{
    // 89.9 lies beyond the limit and must project to the same point as maxLatitude.
    EXPECT_EQ(mercator::project({ 89.9, 10 }, 4), mercator::project({ maxLatitude, 10 }, 4));
    // At zoom 0, y = -50 is above the top edge of the world, so unproject returns the clamped
    // northern latitude.
    EXPECT_NEAR(mercator::unproject({ 100, -50 }, 0).latitude, maxLatitude, 1e-6);
}

// QMarginsF takes its values in the order left, top, right, bottom.
struct FitCase {
    LatLngBounds bounds;
    QSizeF viewport;
    QMarginsF margin;
};

class FitBoundsTest : public ::testing::TestWithParam<FitCase> { };

// The box lands inside the viewport less the margin and touches the margin on its tighter side.
TEST_P(FitBoundsTest, BoxFillsTheViewportLessTheMargin)
{
    const FitCase &c = GetParam();
    const mercator::Fit fit = mercator::fitBounds(c.bounds, c.viewport, c.margin);
    const QPointF centre = mercator::project(fit.centre, fit.zoom);
    const QPointF half(c.viewport.width() / 2, c.viewport.height() / 2);
    // Converts a corner to viewport coordinates: subtracting the projected centre and adding half
    // the viewport places the fitted centre in the middle of the view.
    const QPointF sw = mercator::project(c.bounds.southWest, fit.zoom) - centre + half;
    const QPointF ne = mercator::project(c.bounds.northEast, fit.zoom) - centre + half;
    const double eps = 1e-6;
    EXPECT_GE(sw.x(), c.margin.left() - eps);
    EXPECT_LE(ne.x(), c.viewport.width() - c.margin.right() + eps);
    // The north-east corner has the smaller y because y grows southward, so it is checked against
    // the top margin and the south-west corner against the bottom.
    EXPECT_GE(ne.y(), c.margin.top() - eps);
    EXPECT_LE(sw.y(), c.viewport.height() - c.margin.bottom() + eps);
    // An axis counts as tight only when both of its sides touch their margins. The chosen zoom
    // must therefore fill one axis exactly, with the box centred between the margins on that axis.
    const bool widthTight = std::abs(sw.x() - c.margin.left()) < 1e-6
        && std::abs(ne.x() - (c.viewport.width() - c.margin.right())) < 1e-6;
    const bool heightTight = std::abs(ne.y() - c.margin.top()) < 1e-6
        && std::abs(sw.y() - (c.viewport.height() - c.margin.bottom())) < 1e-6;
    EXPECT_TRUE(widthTight || heightTight);
}

INSTANTIATE_TEST_SUITE_P(Boxes, FitBoundsTest,
    ::testing::Values(FitCase { { { 59.40, 24.70 }, { 59.46, 24.80 } }, { 800, 600 }, { 40, 40, 40, 40 } },
        FitCase { { { 59.40, 24.70 }, { 59.46, 24.80 } }, { 800, 600 }, { 10, 100, 60, 20 } },
        FitCase { { { -10, -20 }, { 30, 40 } }, { 400, 900 }, { 0, 0, 0, 0 } },
        FitCase { { { 40.70, -74.02 }, { 40.72, -74.00 } }, { 1280, 800 }, { 200, 50, 20, 300 } }));

TEST(LatLngBounds, AroundHoldsEveryPoint)
{
    // An empty list has no box.
    EXPECT_FALSE(LatLngBounds::around({}).has_value());
    const QList<LatLng> points { { 59.4, 24.7 }, { 59.5, 24.6 }, { 59.45, 24.9 } };
    const auto box = LatLngBounds::around(points);
    ASSERT_TRUE(box.has_value());
    // southWest takes the smallest latitude, 59.4, and the smallest longitude, 24.6, even though
    // these come from different points. northEast takes the largest of each.
    EXPECT_EQ(box->southWest, (LatLng { 59.4, 24.6 }));
    EXPECT_EQ(box->northEast, (LatLng { 59.5, 24.9 }));
    for (const LatLng &p : points)
        EXPECT_TRUE(box->contains(p));
    // 59.6 is north of the box's largest latitude, 59.5, so the point lies outside the box.
    EXPECT_FALSE(box->contains({ 59.6, 24.7 }));
}

TEST(TileSource, UrlForFillsTheTemplate)
{
    const TileSource source { QStringLiteral("https://tiles.example.org/{z}/{x}/{y}.png?k=1"), "Agent" };
    // The TileId {7, 70, 38} fills {z}, {x} and {y} in that order, and the query string is kept
    // unchanged.
    EXPECT_EQ(source.urlFor({ 7, 70, 38 }), QUrl(QStringLiteral("https://tiles.example.org/7/70/38.png?k=1")));
}

} // namespace
