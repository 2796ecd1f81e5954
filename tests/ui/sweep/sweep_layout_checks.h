#pragma once

// Checks of how a page fills its window, for the sweep tests.

#include <QStringList>

class QWidget;

namespace moxil::test {

// What makes the user scroll sideways or cuts the page at the window's side: a visible scroll area or item
// view whose content is wider than its viewport, and a visible widget that reaches past the window's left or
// right edge. A strip made to scroll sideways (its vertical scroll bar switched off, like a row of chips) may be
// wider than its viewport; what lies inside it is not checked. One line per fault, naming the widget.
QStringList sidewaysFaults(QWidget &window);

// "QLabel#chatTitle in ChatScreen": a widget as a failure message names it.
QString describeWidget(const QWidget *widget);

} // namespace moxil::test
