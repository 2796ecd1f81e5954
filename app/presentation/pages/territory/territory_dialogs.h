#pragma once

// The confirmation dialogs of the three territory actions. Each states what the action costs; confirming
// closes the dialog and hands the event to `send`. An attack or upgrade of a square without an id sends
// nothing. Cancel, Escape or a tap outside only close the dialog.
//
// Object names: "attackSquareDialog", "addSquareDialog", "upgradeSquareDialog"; buttons "dialogCancel" and
// "dialogConfirm"; content lines "dialogLine1" to "dialogLine3".

#include "presentation/bloc/territory/territory_state.h"

#include <functional>

class QWidget;

namespace moxil {

class ModalOverlay;

using TerritoryEventSink = std::function<void(TerritoryManagementEvent)>;

ModalOverlay *showAttackConfirmDialog(QWidget *context, const TerritorySquare &square, TerritoryEventSink send);
ModalOverlay *showAddSquareConfirmDialog(QWidget *context, const TerritorySquare &square, TerritoryEventSink send);
ModalOverlay *showUpgradeConfirmDialog(QWidget *context, const TerritorySquare &square, TerritoryEventSink send);

} // namespace moxil
