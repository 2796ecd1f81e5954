#pragma once

// Pages the point screens push above themselves and wait for (the location picker over the creation page,
// the editor over the point details page). Inside the right-hand panel the page goes on the panel's stack,
// which draws the back step; anywhere else (a narrow window's route) it covers the opener's window like a
// pushed route, with its own back button, and Escape closes it. The opener gets the value the page was
// closed with, or an invalid QVariant when it went without one (back, Escape, the opener going away).
//
//     pushPointPage(this, new PointEditPage(point), [guard = QPointer(this)](const QVariant &result) {
//         if (guard && result.canConvert<Point>()) ...   // or result.toString() == "deleted"
//     });

#include <QVariant>

#include <functional>

class QWidget;

namespace moxil {

class PointPageBar;

// Takes ownership of `page`. `onResult` is called once, on the UI thread (not when the opener is gone first).
void pushPointPage(QWidget *opener, QWidget *page, std::function<void(const QVariant &result)> onResult);

// Closes the page that holds `widget` with `result`: a page covering the window, else as closePage does.
void closePointPage(QWidget *widget, const QVariant &result = {});

// Gives `bar` of `page` the page's back step: over the whole window its own button closes the page, on the
// panel the panel's back step stands beside the title, as a route the router's back step. Called whenever
// the page is shown.
void showPointPageBackStep(QWidget *page, PointPageBar *bar);

// True when the page holding `widget` covers the window and so must show its own back button.
bool isCoveringPointPage(const QWidget *widget);

} // namespace moxil
