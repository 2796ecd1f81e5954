#pragma once

// A small alert dialog in the window of its opener: a title, a message and a row of buttons at the bottom
// right. It opens without waiting (the opener returns at once) and closes on a tap outside it or Escape. Enter
// presses the raised action (the last text action when none is raised); a destructive action is never the
// default nor the first focus, so that Enter on a fresh confirmation cancels.

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace moxil {

class ModalOverlay;

struct AlertAction {
    // Text: the theme's text button; Raised: its filled button. The answers that delete, leave or end something
    // for good are destructive, drawn red: Destructive as a filled button, DestructiveText as a text button
    // beside other text buttons.
    enum class Kind { Text, Raised, Destructive, DestructiveText };

    bool destructive() const { return kind == Kind::Destructive || kind == Kind::DestructiveText; }

    QString objectName;
    QString label;
    Kind kind = Kind::Text;
    // Runs after the dialog has closed; may be empty.
    std::function<void()> onPressed;
};

// Opens the dialog over the window of `context` (nullptr when `context` is null). The dialog's objectName is
// `objectName`.
ModalOverlay *showAlertDialog(QWidget *context, const QString &objectName, const QString &title,
                              const QString &message, std::vector<AlertAction> actions);

} // namespace moxil
