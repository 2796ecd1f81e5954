#pragma once

// The transient message bar at the bottom of a window (a "snack bar"): one at a time per window, a new one
// replaces the one shown. It never takes the focus and disappears after its duration.

#include <QColor>
#include <QString>

class QWidget;

namespace moxil {

enum class TransientBarKind { Default, Success, Error, Warning }; // Warning: orange, a refusal the user can act on

struct TransientBarOptions {
    TransientBarKind kind = TransientBarKind::Default;
    int durationMs = 4000; // the toolkit's usual duration
};

// Shows `text` in the window of `context`. Does nothing when `context` is null.
void showTransientBar(QWidget *context, const QString &text, TransientBarOptions options = {});

// The bar currently shown in the window of `context` (objectName "transientBar"), or nullptr; for tests.
QWidget *currentTransientBar(QWidget *context);

} // namespace moxil
