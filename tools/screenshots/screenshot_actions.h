#pragma once

// What a shot does to the screen before its picture is taken: clicks, taps, typing and keys, given on the
// command line as "do=click:mapCheckinButton;marker:pointMarkers/#0;type:mapSearchField:#Food".
//
//   click:<objectName>           clicks the centre of the first visible widget of that name
//   tap:<x>:<y>                  clicks the widget under that window position
//   type:<objectName>:<text>     focuses the widget and types the text ("\;" for a semicolon)
//   key:<objectName>:<key>       presses a key (QKeySequence name: Return, Escape, Ctrl+A); empty name: the
//                                focused widget
//   marker:<layerKey>/<markerKey> taps the centre of a painted map marker; "#<n>" for the n-th of the layer
//   mapat:<lat>:<lng>            taps the map at a position
//   wait:<ms>                    waits longer before the next step

#include <QList>
#include <QPoint>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace moxil::screenshots {

struct ShotAction {
    enum class Kind { click, tap, type, key, marker, mapAt, wait };
    Kind kind = Kind::click;
    QString target; // objectName, or the layer key of a marker
    QString text; // typed text, key name, or marker key
    QPoint point; // tap position in window coordinates
    double latitude = 0;
    double longitude = 0;
    int waitMs = 0;

    QString describe() const;
};

// Parses a list of actions separated by ";". Absent on an error, with the reason in `error`.
std::optional<QList<ShotAction>> parseActions(const QString &text, QString &error);

// Performs one action on the widgets of `window` (and on any visible top-level dialog). Answers false with
// the reason in `error` when its target is missing; the input itself is delivered after the answer is known
// (`deliver` runs it), so an action that opens a modal event loop cannot keep the caller from learning it.
bool prepareAction(QWidget &window, const ShotAction &action, std::function<void()> &deliver, QString &error);

} // namespace moxil::screenshots
