#pragma once

// Combo boxes and spin boxes take the mouse wheel only while they have the keyboard focus. A wheel rolled
// over one of them on its way down a scrolling page scrolls the page instead of silently changing the value
// (a language box turning from English to Nederlands). They no longer take the focus from the wheel either:
// a click or Tab gives it, and then the wheel changes them as before.
//
// Installed once for the whole application; later calls do nothing.

class QApplication;

namespace moxil {

void installWheelFocusGuard(QApplication &app);

} // namespace moxil
