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

// Takes ownership of `page`. `onResult` is called once, on the UI thread (not when the opener is gone first).
void pushPointPage(QWidget *opener, QWidget *page, std::function<void(const QVariant &result)> onResult);

// Closes the pushed page that holds `widget` with `result`; false when `widget` is in no pushed page.
bool closePointPage(QWidget *widget, const QVariant &result = {});

// True when the page holding `widget` covers the window and so must show its own back button.
bool isCoveringPointPage(const QWidget *widget);

} // namespace moxil
