/*
 * Gives a list view keyboard paths to the row actions a caller supplies. installRowKeys attaches a
 * RowKeys object to the view as its child and event filter. The filter maps key events through
 * rowKeyOf, claims keys that have an action during ShortcutOverride and runs them on KeyPress
 * against the view's current row. The same object also gives the focused view a current row, again
 * on a deferred call after model resets and row changes, and moves Home and End past rows that are
 * not enabled.
 */
#include "presentation/widgets/row_keys.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace moxil {

namespace {

enum class RowKey { None, Open, Actions, Remove };

// The keypad flag is masked out, so keypad Enter counts as plain Enter. Enter, Return and Delete
// count only with no other modifier, Shift+F10 only with exactly Shift, and the menu key with any
// modifiers.
RowKey rowKeyOf(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return modifiers == Qt::NoModifier ? RowKey::Open : RowKey::None;
    case Qt::Key_Menu:
        return RowKey::Actions;
    case Qt::Key_F10:
        return modifiers == Qt::ShiftModifier ? RowKey::Actions : RowKey::None;
    case Qt::Key_Delete:
        return modifiers == Qt::NoModifier ? RowKey::Remove : RowKey::None;
    default:
        return RowKey::None;
    }
}

class RowKeys : public QObject {
public:
    RowKeys(QAbstractItemView *view, RowKeyActions actions)
        : QObject(view)
        , m_view(view)
        , m_actions(std::move(actions))
    {
        view->installEventFilter(this);
        watchModel();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_view)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn:
            makeCurrent();
            return false;
        case QEvent::ShortcutOverride: {
            // The row's keys win over window shortcuts while the list has the focus.
            auto *key = static_cast<QKeyEvent *>(event);
            // Accepting the override makes the key arrive at the view as a KeyPress instead of
            // triggering a window shortcut; keys without a supplied action are left to the
            // shortcuts.
            if (handles(rowKeyOf(key))) {
                key->accept();
                return true;
            }
            return false;
        }
        case QEvent::KeyPress: {
            // Home and End are checked before the row keys, so they are handled even when the list
            // supplies no actions at all.
            if (moveToEdgeRow(static_cast<QKeyEvent *>(event))) {
                event->accept();
                return true;
            }
            const RowKey key = rowKeyOf(static_cast<QKeyEvent *>(event));
            if (!handles(key))
                return false;
            run(key);
            event->accept();
            return true;
        }
        case QEvent::ContextMenu:
            if (static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard
                && handles(RowKey::Actions)) {
                run(RowKey::Actions);
                event->accept();
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    bool handles(RowKey key) const
    {
        switch (key) {
        case RowKey::Open:
            return bool(m_actions.open);
        case RowKey::Actions:
            return bool(m_actions.actions);
        case RowKey::Remove:
            return bool(m_actions.remove);
        case RowKey::None:
            return false;
        }
        return false;
    }

    void run(RowKey key)
    {
        // A focused view may still lack a current row, so one is picked first; when the model has
        // no enabled row the current index stays invalid and no action runs.
        makeCurrent();
        const QModelIndex row = m_view->currentIndex();
        if (!row.isValid())
            return;
        switch (key) {
        case RowKey::Open:
            m_actions.open(row);
            return;
        case RowKey::Actions:
            m_actions.actions(row, rowActionsPosition(m_view, row));
            return;
        case RowKey::Remove:
            m_actions.remove(row);
            return;
        case RowKey::None:
            return;
        }
    }

    // Home and End land on the first and last row that can be current: Qt's own move stops at a heading (a row
    // that takes no focus) and then does not move at all.
    bool moveToEdgeRow(const QKeyEvent *event)
    {
        const bool home = event->key() == Qt::Key_Home, end = event->key() == Qt::Key_End;
        if ((!home && !end) || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !m_view->model())
            return false;
        const QAbstractItemModel *model = m_view->model();
        const int count = model->rowCount(m_view->rootIndex());
        // With zero rows, End asks for row -1, which is invalid, so the key is left to Qt.
        const QModelIndex edge = model->index(home ? 0 : count - 1, 0, m_view->rootIndex());
        if (!edge.isValid() || (model->flags(edge) & Qt::ItemIsEnabled))
            return false; // Qt's move is right
        // Scans inward from the chosen edge. For rows [heading, a, b], Home finds row 0 not
        // enabled and stops at a. If no row is enabled the key is still consumed and nothing
        // moves.
        for (int i = 0; i < count; ++i) {
            const QModelIndex index = model->index(home ? i : count - 1 - i, 0, m_view->rootIndex());
            if (model->flags(index) & Qt::ItemIsEnabled) {
                m_view->setCurrentIndex(index);
                return true;
            }
        }
        return true;
    }

    // A focused list always has a current row to show and to act on.
    void makeCurrent()
    {
        if (!m_view || !m_view->model() || !m_view->selectionModel() || m_view->currentIndex().isValid())
            return;
        QAbstractItemModel *model = m_view->model();
        for (int row = 0; row < model->rowCount(m_view->rootIndex()); ++row) {
            const QModelIndex index = model->index(row, 0, m_view->rootIndex());
            if (model->flags(index) & Qt::ItemIsEnabled) {
                // NoUpdate sets the current row without changing the selection. Only rows flagged
                // enabled qualify, and an existing valid current row is kept.
                m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
                return;
            }
        }
    }

    void watchModel()
    {
        if (m_view->model()) {
            // A reload drops the current row; the focused list takes the first one again once the view has
            // taken in the new rows.
            auto refocus = [this] {
                // The timer is tied to this object, so it never fires after it is gone, and the
                // focus check leaves unfocused lists without a current row.
                QTimer::singleShot(0, this, [this] {
                    if (m_view && m_view->hasFocus())
                        makeCurrent();
                });
            };
            connect(m_view->model(), &QAbstractItemModel::modelReset, this, refocus);
            connect(m_view->model(), &QAbstractItemModel::rowsInserted, this, refocus);
            connect(m_view->model(), &QAbstractItemModel::rowsRemoved, this, refocus);
        }
    }

    QPointer<QAbstractItemView> m_view;
    RowKeyActions m_actions;
};

} // namespace

void installRowKeys(QAbstractItemView *view, RowKeyActions actions)
{
    if (view)
        new RowKeys(view, std::move(actions));
}

QPoint rowActionsPosition(const QAbstractItemView *view, const QModelIndex &row)
{
    const QRect box = view->visualRect(row);
    // Example: a left-to-right row at (0, 40) sized 300 x 30 gives x 16 and y 40 + min(30, 24) =
    // 64 in viewport coordinates, then mapped to global; right to left starts from the right edge,
    // 299 - 16 = 283.
    const int x = view->layoutDirection() == Qt::RightToLeft ? box.right() - 16 : box.left() + 16;
    return view->viewport()->mapToGlobal(QPoint(x, box.top() + std::min(box.height(), 24)));
}

} // namespace moxil
