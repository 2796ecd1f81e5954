#pragma once

// The dialog that changes a point's username: one field (prefix "@", only a-z, A-Z, 0-9 and "_" are taken,
// typed or pasted), Cancel and Confirm. Confirm sends the trimmed text through the editor's PointEditBloc
// and keeps the dialog busy until the answer: success closes it; insufficient funds and an unverified e-mail
// close it and open the shared dialogs; any other refusal stays in the dialog as the mapped error text.
// Object names: "pointUsernameDialog", "pointUsernameField", "pointUsernameError", "pointUsernameCancel",
// "pointUsernameConfirm".

#include <QPointer>

class QWidget;

namespace moxil {

class ModalOverlay;
class PointEditBloc;

ModalOverlay *showPointUsernameDialog(QWidget *context, PointEditBloc *bloc);

} // namespace moxil
