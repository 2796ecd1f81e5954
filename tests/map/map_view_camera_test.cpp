/*
 * Exercises the map view's camera: conversion between screen pixels and latitude/longitude,
 * visible bounds, fitting a box, zoom limits, and how wheel, drag, double-click, key, fling and
 * pinch input move the camera. Each test builds a view through the fixture's makeView with a size,
 * centre and zoom. It then drives the view directly or with synthesized Qt input and checks
 * positions within small tolerances. A QSignalSpy on cameraChanged records every change, and the
 * causes helper flattens it into a list to compare against the input sent. Timer-driven behaviour
 * is awaited with eventually or passTimers rather than fixed sleeps.
 */
#include "map/map_test_fixture.h"
#include "support/wait.h"

#include <QSignalSpy>
#include <QWheelEvent>

#include <cmath>
#include <memory>

using namespace moxil::map;
using moxil::test::eventually;
using moxil::test::MapTest;
using moxil::test::passTimers;

namespace {

using MapCamera = MapTest;

// Takes the first argument of each recorded cameraChanged emission, in emission order, so a test
// can compare the whole sequence of causes; an empty spy gives an empty list.
QList<CameraChangeCause> causes(const QSignalSpy &spy)
{
    QList<CameraChangeCause> list;
    for (const QList<QVariant> &args : spy)
        list.append(args.at(0).value<CameraChangeCause>());
    return list;
}

TEST_F(MapCamera, ScreenAndLatLngRoundTrip)
{
    // A 640 x 480 view puts the centre at pixel (320, 240); the fractional zoom 13.3 keeps the
    // round trip from relying on whole zoom levels.
    auto view = makeView({ 640, 480 }, { 59.43, 24.75 }, 13.3);
    EXPECT_LT(std::abs(view->toScreen({ 59.43, 24.75 }).x() - 320), 1e-6);
    EXPECT_LT(std::abs(view->toScreen({ 59.43, 24.75 }).y() - 240), 1e-6);
    // The points include corners and the centre itself; each must come back to the same pixel
    // within 1e-6 after a trip to latitude/longitude and back.
    for (const QPointF point : { QPointF(0, 0), QPointF(17.5, 400), QPointF(639, 1), QPointF(320, 240) }) {
        const QPointF back = view->toScreen(view->toLatLng(point));
        EXPECT_NEAR(back.x(), point.x(), 1e-6);
        EXPECT_NEAR(back.y(), point.y(), 1e-6);
    }
    // North is up and east is right.
    EXPECT_GT(view->toLatLng({ 320, 0 }).latitude, 59.43);
    EXPECT_GT(view->toLatLng({ 639, 240 }).longitude, 24.75);
}

TEST_F(MapCamera, VisibleBoundsAreTheCornersOfTheView)
{
    auto view = makeView({ 640, 480 }, { 59.43, 24.75 }, 12);
    const LatLngBounds bounds = view->visibleBounds();
    // visibleBounds must agree with converting the corner pixels: the top-left gives the north
    // latitude and west longitude, the bottom-right the south latitude and east longitude.
    const LatLng topLeft = view->toLatLng({ 0, 0 });
    const LatLng bottomRight = view->toLatLng({ 640, 480 });
    EXPECT_NEAR(bounds.northEast.latitude, topLeft.latitude, 1e-9);
    EXPECT_NEAR(bounds.southWest.longitude, topLeft.longitude, 1e-9);
    EXPECT_NEAR(bounds.southWest.latitude, bottomRight.latitude, 1e-9);
    EXPECT_NEAR(bounds.northEast.longitude, bottomRight.longitude, 1e-9);
    EXPECT_TRUE(bounds.contains(view->centre()));

    view->moveTo({ 0, 0 }, 0); // the whole world fits: every longitude is visible
    // At zoom 0 the world is 256 pixels wide, narrower than the 640-pixel view, so the longitudes
    // must stop at exactly -180 and 180 rather than run past them.
    EXPECT_EQ(view->visibleBounds().southWest.longitude, -180);
    EXPECT_EQ(view->visibleBounds().northEast.longitude, 180);
}

TEST_F(MapCamera, VisibleBoundsStayWithinTheWorldAtTheAntimeridian)
{
    // Each case centres a view at latitude 10 on one longitude; NaN in west or east means that
    // edge should be the centre minus or plus half the view's span, and a number means the edge is
    // held at that world edge.
    struct Case {
        const char *name;
        double longitude;
        double west; // expected, or NaN: the view's own left edge
        double east; // expected, or NaN: the view's own right edge
    };
    // NaN never compares equal, even to itself, so the checks below test for it with std::isnan
    // rather than with ==.
    const double own = std::nan("");
    const Case cases[] = {
        { "east of the centre crosses", 179.95, own, 180 },
        { "west of the centre crosses", -179.95, -180, own },
        { "right at the antimeridian", 180, -180, own }, // the camera keeps 180 as -180
        { "far from it", 24.75, own, own },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto view = makeView({ 640, 480 }, { 10, c.longitude }, 10);
        const LatLngBounds bounds = view->visibleBounds();
        // At zoom 10 the world is 256 * 1024 = 262144 pixels round, so the 320 pixels from the
        // centre to a side are 320 / 262144 * 360, about 0.44 degrees; from 179.95 the east edge
        // would pass 180 and is held there.
        const double halfSpan = 320.0 / (256 * std::exp2(10)) * 360; // degrees from the centre to a side edge
        // The centre is read back from the view because the camera may store the longitude
        // differently from the one given, as 180 becomes -180.
        const double centre = view->centre().longitude;
        EXPECT_GE(bounds.southWest.longitude, -180);
        EXPECT_LE(bounds.northEast.longitude, 180);
        // West below east also rules out bounds that wrap across the antimeridian.
        EXPECT_LT(bounds.southWest.longitude, bounds.northEast.longitude);
        EXPECT_NEAR(bounds.southWest.longitude, std::isnan(c.west) ? centre - halfSpan : c.west, 1e-9);
        EXPECT_NEAR(bounds.northEast.longitude, std::isnan(c.east) ? centre + halfSpan : c.east, 1e-9);
        EXPECT_TRUE(bounds.contains(view->centre()));
    }
}

TEST_F(MapCamera, FitBoundsKeepsTheBoxInsideTheMarginAndHonoursMaxZoom)
{
    auto view = makeView({ 800, 600 }, { 0, 0 }, 3);
    const LatLngBounds box { { 59.40, 24.70 }, { 59.46, 24.80 } };
    // QMarginsF takes left, top, right, bottom; the four margins differ, so a box centred on the
    // whole view would fail the checks below.
    const QMarginsF margin(30, 60, 90, 20);
    view->fitBounds(box, margin);
    // On screen the south-west corner is bottom-left and north-east is top-right, so sw gives the
    // left and bottom edges and ne the right and top.
    const QPointF sw = view->toScreen(box.southWest);
    const QPointF ne = view->toScreen(box.northEast);
    EXPECT_GE(sw.x(), margin.left() - 1e-6);
    EXPECT_LE(ne.x(), 800 - margin.right() + 1e-6);
    EXPECT_GE(ne.y(), margin.top() - 1e-6);
    EXPECT_LE(sw.y(), 600 - margin.bottom() + 1e-6);
    // The fit zooms as far as the tighter dimension allows, so either the left edge or the top
    // edge must sit exactly on its margin.
    EXPECT_NEAR(std::min(sw.x() - margin.left(), ne.y() - margin.top()), 0, 1e-6);

    // Capped at zoom 10, the box sits well inside the margins and is centred in the area they
    // leave: horizontally at (30 + 710) / 2 = 370 and vertically at (60 + 580) / 2 = 320.
    view->fitBounds(box, margin, 10.0);
    EXPECT_EQ(view->zoom(), 10.0);
    const QPointF middle = (view->toScreen(box.southWest) + view->toScreen(box.northEast)) / 2;
    EXPECT_NEAR(middle.x(), (margin.left() + 800 - margin.right()) / 2, 1e-6);
    EXPECT_NEAR(middle.y(), (margin.top() + 600 - margin.bottom()) / 2, 1e-6);
}

TEST_F(MapCamera, ZoomLimitsClampEveryChange)
{
    auto view = makeView({ 400, 300 }, { 59.43, 24.75 }, 10);
    // Limits of 5 to 12 must clamp moveTo, fitBounds and keyboard zoom alike.
    view->setZoomLimits(5, 12);
    view->moveTo({ 59.43, 24.75 }, 15);
    EXPECT_EQ(view->zoom(), 12);
    // A box of 1e-6 degrees would call for a zoom far above 12, so the fit is capped at the limit.
    view->fitBounds({ { 0, 0 }, { 1e-6, 1e-6 } }, {});
    EXPECT_EQ(view->zoom(), 12);
    view->moveTo({ 59.43, 24.75 }, 1);
    EXPECT_EQ(view->zoom(), 5);
    // Three presses of Minus from zoom 5 would each go below the minimum; every one is clamped and
    // the zoom stays at 5.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(view.get(), Qt::Key_Minus);
    EXPECT_EQ(view->zoom(), 5);
}

TEST_F(MapCamera, WheelZoomKeepsThePlaceUnderTheCursor)
{
    auto view = makeView({ 640, 480 }, { 59.43, 24.75 }, 12);
    QSignalSpy camera(view.get(), &MapView::cameraChanged);
    const QPointF cursor(100, 380);
    const LatLng under = view->toLatLng(cursor);
    // A vertical angle delta of 120 is one standard wheel step, which the view turns into exactly
    // one zoom level.
    QWheelEvent wheel(cursor, view->mapToGlobal(cursor), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.get(), &wheel);
    EXPECT_DOUBLE_EQ(view->zoom(), 13);
    // The place under the cursor before the zoom must be back under the same pixel afterwards, so
    // the wheel zooms about the cursor and not about the centre of the view.
    const QPointF now = view->toScreen(under);
    EXPECT_NEAR(now.x(), cursor.x(), 1e-6);
    EXPECT_NEAR(now.y(), cursor.y(), 1e-6);
    // One wheel step gives exactly one cameraChanged, and its cause is wheel.
    EXPECT_EQ(causes(camera), QList<CameraChangeCause> { CameraChangeCause::wheel });
}

TEST_F(MapCamera, EachInputReportsItsCause)
{
    auto view = makeView({ 640, 480 }, { 59.43, 24.75 }, 12);
    QSignalSpy camera(view.get(), &MapView::cameraChanged);

    view->moveTo({ 59.44, 24.76 }, 12.5);
    EXPECT_EQ(causes(camera).last(), CameraChangeCause::code);

    camera.clear();
    const LatLng before = view->centre();
    // The press at x 300 and moves in steps of 10 up to 360 drag the map 60 pixels east; every
    // change along the way must report drag.
    QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(300, 200));
    for (int x = 310; x <= 360; x += 10)
        QTest::mouseMove(view.get(), QPoint(x, 200));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(360, 200), 150); // rests 150 ms first: no fling
    EXPECT_FALSE(camera.isEmpty());
    for (CameraChangeCause cause : causes(camera))
        EXPECT_EQ(cause, CameraChangeCause::drag);
    EXPECT_LT(view->centre().longitude, before.longitude); // the map follows the pointer east: we look west
    // The place that was at the centre pixel 320 now sits 60 pixels to its right, at 380, so the
    // map moves exactly as far as the pointer did.
    EXPECT_NEAR(view->toScreen(before).x(), 320 + 60, 1e-6);

    camera.clear();
    const double zoom = view->zoom();
    // A double-click zooms in by one level about the click and reports exactly one change, caused
    // by doubleTap.
    QTest::mouseDClick(view.get(), Qt::LeftButton, {}, QPoint(200, 100));
    EXPECT_DOUBLE_EQ(view->zoom(), zoom + 1);
    EXPECT_EQ(causes(camera), QList<CameraChangeCause> { CameraChangeCause::doubleTap });

    camera.clear();
    // Plus and Left each report the code cause: Plus brings the zoom to zoom + 2 in all, and Left
    // pans without changing it.
    QTest::keyClick(view.get(), Qt::Key_Plus);
    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_EQ(causes(camera), (QList<CameraChangeCause> { CameraChangeCause::code, CameraChangeCause::code }));
    EXPECT_DOUBLE_EQ(view->zoom(), zoom + 2);
}

TEST_F(MapCamera, FastReleaseFlings)
{
    // The release velocity comes from the events' own timestamps, and QTest stamps each event `delay` ms after
    // the one before, so these gestures keep their timing however late the test gets to send them. The map
    // flings from 0.3 pixels per millisecond over the last 80 ms.
    struct Case {
        const char *name;
        int stepMs; // between the press and each of four moves of 40 pixels east
        int restMs; // from the last move to the release
        bool flings;
    };
    // The first case moves 160 pixels in 40 ms, 4 pixels per millisecond; the second rests 150 ms,
    // so the last 80 ms hold no movement; the third moves 0.2 pixels per millisecond, below the
    // 0.3 threshold.
    const Case cases[] = {
        { "160 pixels in 40 ms, let go at once", 10, 1, true },
        { "the same, resting 150 ms before letting go", 10, 150, false },
        { "40 pixels every 200 ms: 0.2 pixels per millisecond", 200, 1, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto view = makeView({ 640, 480 }, { 59.43, 24.75 }, 12);
        QSignalSpy camera(view.get(), &MapView::cameraChanged);
        QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(300, 200));
        // The moves go to 340, 380, 420 and 460, four steps of 40 pixels, each stamped stepMs
        // after the event before it.
        for (int x = 340; x <= 460; x += 40)
            QTest::mouseMove(view.get(), QPoint(x, 200), c.stepMs);
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(460, 200), c.restMs);
        // The longitude at the moment the release ends the drag is the baseline that a fling must
        // move past.
        const double afterDrag = view->centre().longitude;
        if (c.flings) {
            // A fling runs on timers after the release, so both its cause and its movement are
            // polled with eventually.
            EXPECT_TRUE(eventually([&] { return causes(camera).contains(CameraChangeCause::fling); }));
            EXPECT_TRUE(eventually([&] { return view->centre().longitude < afterDrag; })); // on in the drag's direction
        } else {
            // A fling starts on the release; a glide of 500 ms has moved the camera by then.
            ASSERT_TRUE(passTimers(600));
            EXPECT_FALSE(causes(camera).contains(CameraChangeCause::fling));
            // Exact equality: with no fling, nothing may move the camera after the release.
            EXPECT_EQ(view->centre().longitude, afterDrag);
        }
    }
}

TEST_F(MapCamera, PinchZoomsWithTouch)
{
    // The test owns the device it creates; it outlives the view that saw its touches.
    const std::unique_ptr<QPointingDevice> screen(QTest::createTouchDevice());
    auto view = makeView({ 640, 480 }, { 59.43, 24.75 }, 12);
    QSignalSpy camera(view.get(), &MapView::cameraChanged);
    // Two fingers 40 pixels apart around (320, 240) spread to 80 pixels apart around the same
    // midpoint; doubling the distance adds one zoom level, from 12 to 13.
    QTest::touchEvent(view.get(), screen.get()).press(0, { 300, 240 }).press(1, { 340, 240 });
    QTest::touchEvent(view.get(), screen.get()).move(0, { 280, 240 }).move(1, { 360, 240 });
    QTest::touchEvent(view.get(), screen.get()).release(0, { 280, 240 }).release(1, { 360, 240 });
    EXPECT_NEAR(view->zoom(), 13, 1e-9); // the fingers' distance doubled
    EXPECT_FALSE(camera.isEmpty());
    // Every change during the gesture must report pinch, none of them drag.
    for (CameraChangeCause cause : causes(camera))
        EXPECT_EQ(cause, CameraChangeCause::pinch);
}

TEST_F(MapCamera, NonInteractiveViewIgnoresGesturesButReportsTaps)
{
    auto view = makeView({ 640, 480 }, { 59.43, 24.75 }, 12);
    // A non-interactive view must ignore drags, keys and the wheel, yet still report a plain click
    // as a tap.
    view->setInteractive(false);
    QSignalSpy camera(view.get(), &MapView::cameraChanged);
    QSignalSpy taps(view.get(), &MapView::tapped);
    QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(300, 200));
    QTest::mouseMove(view.get(), QPoint(400, 250));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(400, 250));
    QTest::keyClick(view.get(), Qt::Key_Plus);
    QWheelEvent wheel(QPointF(10, 10), view->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.get(), &wheel);
    EXPECT_TRUE(camera.isEmpty());
    EXPECT_TRUE(taps.isEmpty()); // a drag is no tap

    // The tap count is checked straight after the click with no wait, so this view must not hold a
    // tap back for a possible double-click.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(120, 80));
    ASSERT_EQ(taps.size(), 1);
    const auto tap = taps.first().at(0).value<MapTap>();
    EXPECT_EQ(tap.screenPosition, QPointF(120, 80));
    EXPECT_NEAR(tap.position.latitude, view->toLatLng({ 120, 80 }).latitude, 1e-12);
    // No layers are set, so the tap can hit no marker.
    EXPECT_FALSE(tap.hitMarker());
}

TEST_F(MapCamera, ReadyOnceWhenTheViewFirstHasASize)
{
    // The view is built directly rather than through makeView so that fitBounds can be asked for
    // while it still has no size.
    MapView view(source());
    QSignalSpy ready(&view, &MapView::ready);
    // A fit asked for before the view has a size is applied once it has one.
    const LatLngBounds box { { 59.40, 24.70 }, { 59.46, 24.80 } };
    view.fitBounds(box, { 10, 10, 10, 10 });
    view.resize(500, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // A second resize after the view has been shown must not emit ready again.
    view.resize(520, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(ready.size(), 1);
    const QPointF sw = view.toScreen(box.southWest);
    EXPECT_GE(sw.x(), 10 - 1e-6);
    EXPECT_LE(sw.y(), 400 - 10 + 1e-6);
    // The fit must have been applied at the 500 x 400 size: this box only fits at a zoom above 10,
    // and its south-west corner lies inside the 10-pixel margin.
    EXPECT_GT(view.zoom(), 10);
}

} // namespace
