#pragma once

// The navigation folder's own question, asked nowhere else: is the right-hand panel on screen beside a widget?

class QWidget;

namespace moxil {

// True while the right-hand panel is on screen beside `context`: the panel exists, is not hidden by a page
// above the layout, and `context` sits in that layout (or in the panel, or in a dialog opened from there).
// Without a context: whether the panel is on screen at all.
bool panelOnScreen(const QWidget *context);

} // namespace moxil
