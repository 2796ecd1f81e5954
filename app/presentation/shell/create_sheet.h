#pragma once

// The create sheet: a modal sheet at the bottom of the window offering a new chat or a new point (and, in the
// desktop layout, a new direct message). The chosen entry's page opens through openPage when it is chosen, so
// a sheet left open across a resize opens it where the layout then is.

class QWidget;

namespace moxil {

// Opens the sheet over the window of `context` and returns at once. Does nothing when `context` is null.
void showCreateBottomSheet(QWidget *context);

} // namespace moxil
