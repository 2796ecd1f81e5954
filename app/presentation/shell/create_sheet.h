#pragma once

// The create sheet: a modal sheet at the bottom of the window offering a new chat or a new point. The width
// is measured once, when the sheet opens: on a wide window (800 or more) the chosen page opens in the
// right-hand panel, on a narrow one the router goes to its route.

class QWidget;

namespace moxil {

// Opens the sheet over the window of `context` and returns at once. Does nothing when `context` is null.
void showCreateBottomSheet(QWidget *context);

} // namespace moxil
