#pragma once

// What a shot does to the screen before its picture is taken: clicks, taps, typing and keys, given on the
// command line as "do=click:mapCheckinButton;marker:pointMarkers/#0;type:mapSearchField:#Food".
//
//   click:<objectName>           clicks the centre of the first visible widget of that name
//   tap:<x>:<y>                  clicks the widget under that window position
//   type:<objectName>:<text>     focuses the widget and types the text ("\;" for a semicolon)
//   key:<objectName>:<key>       presses a key (QKeySequence name: Return, Escape, Ctrl+A, PgUp, or one of
//                                PageUp, PageDown, Minus, Plus, Space); empty name: the focused widget
//   rightclick:<objectName>      right-clicks the centre of the first visible widget of that name (its
//   rightclick:<x>:<y>           context menu opens as after a real right-click); or the widget under that
//                                window position
//   longpress:<objectName>       holds the left button on it (or at that window position) for 800 ms, long
//   longpress:<x>:<y>            enough for any press-and-hold, then lets go
//   marker:<layerKey>/<markerKey> taps the centre of a painted map marker; "#<n>" for the n-th of the layer
//   mapat:<lat>:<lng>            taps the map at a position
//   wait:<ms>                    waits longer before the next step

#include <QKeyCombination>
#include <QList>
#include <QPoint>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace moxil::screenshots {

struct ShotAction {
    enum class Kind { click, tap, type, key, marker, mapAt, wait, rightClick, longPress };
    Kind kind = Kind::click;
    QString target; // objectName, or the layer key of a marker
    QString text; // typed text, key name, or marker key
    QPoint point; // tap position in window coordinates
    bool atPoint = false; // rightClick, longPress: at `point` rather than on the widget named `target`
    double latitude = 0;
    double longitude = 0;
    int waitMs = 0; // wait: the time; longPress: how long the button is held

    QString describe() const;
};

// How long a long press holds the button.
inline constexpr int longPressHoldMs = 800;

// A key as the key: action names it: the names of QKeySequence ("PgUp", "Ctrl+A", "-") and the spelled-out
// names PageUp, PageDown, Minus, Plus, Space, with modifiers. Absent for an unknown name or several keys.
std::optional<QKeyCombination> parseKey(const QString &name);

// Parses a list of actions separated by ";". Absent on an error, with the reason in `error`.
std::optional<QList<ShotAction>> parseActions(const QString &text, QString &error);

// Performs one action on the widgets of `window` (and on any visible top-level dialog). Answers false with
// the reason in `error` when its target is missing; the input itself is delivered after the answer is known
// (`deliver` runs it), so an action that opens a modal event loop cannot keep the caller from learning it.
bool prepareAction(QWidget &window, const ShotAction &action, std::function<void()> &deliver, QString &error);

} // namespace moxil::screenshots
