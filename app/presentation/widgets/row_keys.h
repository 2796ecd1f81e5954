#pragma once

// The keyboard for a list of painted rows (model/view, no widget per row), so that what a row offers to the
// mouse is reachable without it: Enter (or Return) opens the current row, the context-menu key and
// Shift+F10 open its actions, Delete deletes it where the row offers deletion. A key whose action a list
// leaves out goes on to the view as before (Enter then still emits activated()).
//
// The view also gets a current row as soon as it holds the focus (its first row, or the first row a reload
// brings), so that the focused row always shows (paintRowFocus in core/theme/focus_ring.h).

#include <QPoint>

#include <functional>

class QAbstractItemView;
class QModelIndex;

namespace moxil {

struct RowKeyActions {
    // Each may be left out (designated initializers name only the ones a list has).
    std::function<void(const QModelIndex &row)> open = {};
    // `globalPosition` is where a menu of the row's actions opens: at the row's leading edge, below its top.
    std::function<void(const QModelIndex &row, const QPoint &globalPosition)> actions = {};
    std::function<void(const QModelIndex &row)> remove = {};
};

// Lives as long as `view`.
void installRowKeys(QAbstractItemView *view, RowKeyActions actions = {});

// Where the actions of `row` open when the keyboard asks for them (global coordinates).
QPoint rowActionsPosition(const QAbstractItemView *view, const QModelIndex &row);

} // namespace moxil
