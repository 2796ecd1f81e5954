#include "presentation/widgets/list_end_space.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QItemSelectionModel>
#include <QScrollBar>

#include <algorithm>

namespace moxil {

ListEndSpace *ListEndSpace::of(QAbstractItemView *view)
{
    if (auto *existing = view->findChild<ListEndSpace *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new ListEndSpace(view);
}

ListEndSpace::ListEndSpace(QAbstractItemView *view)
    : QObject(view)
    , m_view(view)
{
    // The view sets the range anew whenever its rows or its size change, and the room is added each time. A range
    // that comes out as it was (0..0 while every row fits) is not announced, so the rows and the viewport's size
    // are watched as well.
    connect(view->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { apply(); });
    view->viewport()->installEventFilter(this);
    follow();
}

void ListEndSpace::setSpace(int pixels)
{
    pixels = std::max(0, pixels);
    if (pixels == m_space)
        return;
    m_space = pixels;
    m_view->doItemsLayout();
    apply();
}

bool ListEndSpace::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: the viewport also hears of its children going while the view is being destroyed, when the
    // view can no longer be asked for anything.
    if (event->type() == QEvent::Resize && m_view && watched == m_view->viewport())
        apply();
    return QObject::eventFilter(watched, event);
}

// Connects to the view's model and selection, again after the view took others.
void ListEndSpace::follow()
{
    if (m_view->model() != m_model) {
        if (m_model)
            disconnect(m_model, nullptr, this, nullptr);
        m_model = m_view->model();
        if (m_model) {
            // After the view's own handlers, which only ask for a layout: apply() has it made at once.
            const auto rowsChanged = [this] { apply(); };
            connect(m_model, &QAbstractItemModel::modelReset, this, rowsChanged);
            connect(m_model, &QAbstractItemModel::rowsInserted, this, rowsChanged);
            connect(m_model, &QAbstractItemModel::rowsRemoved, this, rowsChanged);
            connect(m_model, &QAbstractItemModel::layoutChanged, this, rowsChanged);
        }
    }
    if (m_view->selectionModel() != m_selection) {
        if (m_selection)
            disconnect(m_selection, nullptr, this, nullptr);
        m_selection = m_view->selectionModel();
        if (m_selection)
            connect(m_selection, &QItemSelectionModel::currentChanged, this, [this] { scrollToEndAtLastRow(); });
    }
}

void ListEndSpace::apply()
{
    if (m_applying || !m_view)
        return;
    follow();
    if (!m_model)
        return;
    QScrollBar *bar = m_view->verticalScrollBar();
    const int rows = m_model->rowCount(m_view->rootIndex());
    if (rows == 0)
        return;
    const QRect last = m_view->visualRect(m_model->index(rows - 1, 0, m_view->rootIndex()));
    if (!last.isValid())
        return;
    // The last row's bottom in content coordinates, plus the room, against the viewport's height.
    const int contentBottom = last.bottom() + 1 + bar->value();
    const int maximum = std::max(0, contentBottom + m_space - m_view->viewport()->height());
    if (maximum == bar->maximum())
        return;
    m_applying = true;
    bar->setRange(bar->minimum(), maximum);
    m_applying = false;
}

// The view has just scrolled the new current row into sight; the last row (End, or Down onto it) goes on to the
// end, above the buttons. A click, made with the view's scrolling held, moves nothing.
void ListEndSpace::scrollToEndAtLastRow()
{
    if (!m_view || !m_model || m_space == 0 || !m_view->hasAutoScroll() || !m_view->isVisible())
        return;
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid() || current.row() != m_model->rowCount(m_view->rootIndex()) - 1)
        return;
    QScrollBar *bar = m_view->verticalScrollBar();
    bar->setValue(bar->maximum());
}

} // namespace moxil
