// Input of MapView: taps, drag with fling, wheel and double-click zoom, keyboard and pinch.

#include "map/map_view_p.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QStyleHints>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QTouchEvent>
#include <QWheelEvent>

#include <cmath>

namespace moxil::map {

namespace {

// Compared with the distance from the press position, not from the previous move: once a press has
// wandered more than 5 px it stays a drag until release, even if the pointer comes back.
constexpr double tapSlop = 5; // logical pixels a press may wander and still be a tap
// Samples older than this are dropped from the front, but two are always kept so a velocity can
// still be computed; a release more than 80 ms after the last sample starts no fling.
constexpr qint64 velocityWindowMs = 80; // moves within this window give the release velocity
// For example, 30 px in 80 ms is 0.375 px/ms and flings, while 20 px in 80 ms is 0.25 px/ms and
// does not.
constexpr double flingMinSpeed = 0.3; // pixels per millisecond
// The glide covers the velocity times 250 ms, so a release at 0.5 px/ms glides 125 px.
constexpr int flingMs = 500;
constexpr double keyPan = 80; // pixels per arrow key press

double length(const QPointF &p)
{
    return std::hypot(p.x(), p.y());
}

} // namespace

// Stopping the fling first lets a press catch a gliding map; the press itself is the first
// velocity sample.
void MapViewPrivate::pointerPress(const QPointF &position, qint64 timeMs)
{
    stopFling();
    pressed = true;
    dragging = false;
    pressPosition = position;
    lastPosition = position;
    moveSamples.clear();
    moveSamples.emplace_back(timeMs, position);
}

void MapViewPrivate::pointerMove(const QPointF &position, qint64 timeMs)
{
    // Moves outside a press are ignored here, which the touch path relies on.
    if (!pressed)
        return;
    if (!dragging && length(position - pressPosition) > tapSlop)
        dragging = true; // no longer a tap, even when the map may not move
    // The pan uses the step since the previous event, so the drag stays exact however the events
    // are batched; a non-interactive map still turns a wandering press into a drag so it gives no
    // tap.
    if (dragging && interactive && position != lastPosition)
        panBy(position - lastPosition, CameraChangeCause::drag);
    lastPosition = position;
    moveSamples.emplace_back(timeMs, position);
    // With samples at 0, 50, 100 and 120 ms, the one at 0 ms is 120 ms old and dropped, while the
    // one at 50 ms is 70 ms old and kept.
    while (moveSamples.size() > 2 && timeMs - moveSamples.front().first > velocityWindowMs)
        moveSamples.pop_front();
}

void MapViewPrivate::pointerRelease(const QPointF &position, qint64 timeMs, bool mouse)
{
    // Set by mouseDoubleClickEvent: the release ending a double-click gives neither a tap nor a
    // fling.
    if (swallowRelease) {
        swallowRelease = false;
        pressed = false;
        return;
    }
    if (!pressed)
        return;
    // Passing the release through pointerMove pans the last stretch, adds it as a sample, and may
    // still turn the press into a drag.
    pointerMove(position, timeMs);
    pressed = false;
    if (!dragging) {
        if (mouse && interactive) {
            // Held until the double-click time has passed; a double-click drops it (mouseDoubleClickEvent).
            deliverPendingTap();
            const std::optional<MapTap> hit = q->hitTest(position);
            pendingTap = hit ? *hit : MapTap { q->toLatLng(position), position, {}, {} };
            pendingTapTimer.start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
            return;
        }
        // Touch releases and clicks on a non-interactive map are reported at once.
        emitTap(position);
        return;
    }
    dragging = false;
    if (!interactive || moveSamples.size() < 2)
        return;
    const auto &[firstMs, firstPosition] = moveSamples.front();
    const auto &[lastMs, lastSample] = moveSamples.back();
    // The check on lastMs <= firstMs keeps the division below from using a zero or negative time.
    if (timeMs - lastMs > velocityWindowMs || lastMs <= firstMs)
        return; // the pointer rested before letting go
    // From (100, 100) at 0 ms to (130, 100) at 60 ms the velocity is 0.5 px/ms, enough for a
    // fling.
    const QPointF velocity = (lastSample - firstPosition) / double(lastMs - firstMs);
    if (length(velocity) >= flingMinSpeed)
        startFling(velocity);
}

// The start centre is kept in zoom-0 world pixels and the distance in screen pixels; a running
// fling is stopped before the animation is set up again.
void MapViewPrivate::startFling(const QPointF &velocityPxPerMs)
{
    // Out-quad easing starts at the release speed and glides to rest: the distance is half speed x time.
    flingStartWorld0 = mercator::project(centre, 0);
    flingDistance = velocityPxPerMs * (flingMs / 2.0);
    fling.stop();
    fling.setStartValue(0.0);
    fling.setEndValue(1.0);
    fling.setDuration(flingMs);
    fling.start();
}

void MapViewPrivate::deliverPendingTap()
{
    // The timer is stopped whether or not a tap waits, so it cannot report the same tap twice.
    pendingTapTimer.stop();
    if (!pendingTap)
        return;
    const MapTap tap = *pendingTap;
    // Cleared before emitting, so a slot that causes another click finds no pending tap.
    pendingTap.reset();
    emit q->tapped(tap);
}

void MapViewPrivate::emitTap(const QPointF &position)
{
    const std::optional<MapTap> hit = q->hitTest(position);
    emit q->tapped(hit ? *hit : MapTap { q->toLatLng(position), position, {}, {} });
}

// Every touch event is accepted here; a cancel resets the gesture with no tap and no fling.
bool MapViewPrivate::handleTouch(QTouchEvent *event)
{
    const QList<QEventPoint> &points = event->points();
    if (event->type() == QEvent::TouchCancel) {
        pressed = dragging = pinching = false;
        return true;
    }
    // Once pinching, events with fewer than two points are swallowed until TouchEnd, so lifting
    // one finger never becomes a drag or a tap.
    if (points.size() >= 2 || pinching) {
        if (points.size() < 2) {
            if (event->type() == QEvent::TouchEnd)
                pinching = false;
            return true;
        }
        const QPointF a = points[0].position();
        const QPointF b = points[1].position();
        const QPointF middle = (a + b) / 2;
        // At least 1 px, so the spread ratio below never divides by zero.
        const double distance = std::max(length(a - b), 1.0);
        // The first two-finger event only records the baseline; the camera moves from the next
        // one.
        if (!pinching) {
            pinching = true;
            pressed = dragging = false; // a pinch is never a tap
            stopFling();
            pinchStartDistance = distance;
            pinchStartZoom = zoom;
            pinchLastCentre = middle;
            return true;
        }
        if (interactive) {
            // The place under the fingers' last midpoint moves to their new midpoint at the new zoom.
            const QPointF anchor = toWorld0(pinchLastCentre);
            // Doubling the finger spread adds one level: start zoom 10 with 100 px growing to 200
            // px gives zoom 11, then clamped to the limits.
            const double newZoom
                = std::clamp(pinchStartZoom + std::log2(distance / pinchStartDistance), minZoom, maxZoom);
            // The anchor is placed so it lands on the new midpoint, which also pans the map when
            // both fingers move together.
            const QPointF fromCentre = middle - QPointF(q->width() / 2.0, q->height() / 2.0);
            setCamera(
                mercator::unproject(anchor - fromCentre / std::exp2(newZoom), 0), newZoom, CameraChangeCause::pinch);
        }
        // Updated even on a non-interactive map so the midpoint never lags behind.
        pinchLastCentre = middle;
        if (event->type() == QEvent::TouchEnd)
            pinching = false;
        return true;
    }
    if (points.isEmpty())
        return true;
    // Only the first point drives a one-finger drag; its release passes no mouse flag, so the tap
    // is reported at once.
    const QEventPoint &point = points.first();
    switch (point.state()) {
    case QEventPoint::State::Pressed:
        pointerPress(point.position(), qint64(event->timestamp()));
        break;
    case QEventPoint::State::Updated:
        pointerMove(point.position(), qint64(event->timestamp()));
        break;
    case QEventPoint::State::Released:
        pointerRelease(point.position(), qint64(event->timestamp()));
        break;
    default:
        break;
    }
    return true;
}

bool MapViewPrivate::handleNativeGesture(QNativeGestureEvent *event)
{
    // Returning false lets MapView::event hand the gesture to QWidget::event.
    if (!interactive)
        return false;
    switch (event->gestureType()) {
    case Qt::ZoomNativeGesture:
        stopFling();
        // The value is a relative magnification: 0.1 scales by 1.1, about 0.14 levels; the floor
        // of 0.01 keeps log2 away from zero or negative factors.
        zoomAround(event->position(), zoom + std::log2(std::max(1 + event->value(), 0.01)), CameraChangeCause::pinch);
        return true;
    case Qt::SmartZoomNativeGesture:
        zoomAround(event->position(), zoom + 1, CameraChangeCause::doubleTap);
        return true;
    // Accepted so they are not passed on, though they change nothing.
    case Qt::BeginNativeGesture:
    case Qt::EndNativeGesture:
        return true;
    default:
        return false;
    }
}

void MapView::mousePressEvent(QMouseEvent *event)
{
    // Only the left button drives the map; other buttons get the default handling.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    d->pointerPress(event->position(), qint64(event->timestamp()));
    event->accept();
}

void MapView::mouseMoveEvent(QMouseEvent *event)
{
    // Moves without a left press, such as hovering, go to the default handling.
    if (!d->pressed) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    d->pointerMove(event->position(), qint64(event->timestamp()));
    event->accept();
}

void MapView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    d->pointerRelease(event->position(), qint64(event->timestamp()), true);
    event->accept();
}

void MapView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // A non-interactive map treats the second click as a fresh press.
    if (!d->interactive) {
        d->pointerPress(event->position(), qint64(event->timestamp())); // its release reports a second tap
        return;
    }
    // The click before it already went through press and release, so its pending tap is dropped
    // here and the release still to come is swallowed.
    d->stopFling();
    d->pendingTapTimer.stop();
    d->pendingTap.reset(); // the first click of this double-click is no tap
    d->pressed = false;
    d->swallowRelease = true;
    d->zoomAround(event->position(), d->zoom + 1, CameraChangeCause::doubleTap);
    event->accept();
}

void MapView::wheelEvent(QWheelEvent *event)
{
    if (!d->interactive) {
        event->ignore();
        return;
    }
    // A touchpad reporting 60 zooms half a level; a horizontal-only scroll gives 0 and is ignored
    // so a parent can use it.
    const double steps = event->angleDelta().y() / 120.0; // one notch zooms one level
    if (steps == 0) {
        event->ignore();
        return;
    }
    d->stopFling();
    d->zoomAround(event->position(), d->zoom + steps, CameraChangeCause::wheel);
    event->accept();
}

void MapView::keyPressEvent(QKeyEvent *event)
{
    if (!d->interactive) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Zooming around the middle keeps the centre where it is.
    const QPointF middle(width() / 2.0, height() / 2.0);
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        d->stopFling();
        d->zoomAround(middle, d->zoom + 1, CameraChangeCause::code);
        break;
    case Qt::Key_Minus:
        d->stopFling();
        d->zoomAround(middle, d->zoom - 1, CameraChangeCause::code);
        break;
    case Qt::Key_Left:
        d->stopFling();
        // Left pans the map right by 80 px, bringing the west into view; the key moves are
        // reported as code.
        d->panBy(QPointF(keyPan, 0), CameraChangeCause::code);
        break;
    case Qt::Key_Right:
        d->stopFling();
        d->panBy(QPointF(-keyPan, 0), CameraChangeCause::code);
        break;
    case Qt::Key_Up:
        d->stopFling();
        d->panBy(QPointF(0, keyPan), CameraChangeCause::code);
        break;
    case Qt::Key_Down:
        d->stopFling();
        d->panBy(QPointF(0, -keyPan), CameraChangeCause::code);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool MapView::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::NativeGesture:
        // Unhandled native gestures fall through to QWidget::event, while touch events never reach
        // it.
        if (d->handleNativeGesture(static_cast<QNativeGestureEvent *>(event)))
            return true;
        break;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return d->handleTouch(static_cast<QTouchEvent *>(event));
    default:
        break;
    }
    return QWidget::event(event);
}

} // namespace moxil::map
