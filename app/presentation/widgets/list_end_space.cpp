#include "presentation/widgets/list_end_space.h"

#include <QAbstractItemView>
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
    // The view sets the range anew whenever its rows or its size change: the room is added each time.
    connect(view->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { apply(); });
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

void ListEndSpace::apply()
{
    if (m_applying || !m_view || !m_view->model())
        return;
    QScrollBar *bar = m_view->verticalScrollBar();
    const int rows = m_view->model()->rowCount(m_view->rootIndex());
    if (rows == 0)
        return;
    const QRect last = m_view->visualRect(m_view->model()->index(rows - 1, 0, m_view->rootIndex()));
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

} // namespace moxil
