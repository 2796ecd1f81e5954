/*
 * Lays out child widgets in wrapped rows using a single place() pass for both measuring and
 * positioning. Adding a widget, a resize, a layout request or a direction change re-runs place
 * with apply set. heightForWidth and sizeHint run the same pass without moving anything, so the
 * reported height matches the rows actually placed. Children are held as QPointers, and deleted or
 * hidden ones are skipped in every pass.
 */
#include "presentation/pages/point/flow_box.h"

#include <QEvent>

#include <algorithm>

namespace moxil {

FlowBox::FlowBox(int spacing, int runSpacing, QWidget *parent)
    : QWidget(parent)
    , m_spacing(spacing)
    , m_runSpacing(runSpacing)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void FlowBox::addWidget(QWidget *widget)
{
    widget->setParent(this);
    m_items.append(widget);
    // A child added to a parent that is already visible stays hidden unless shown explicitly.
    widget->show();
    place(width(), true);
    updateGeometry();
}

void FlowBox::clear()
{
    for (const QPointer<QWidget> &item : std::as_const(m_items)) {
        if (item) {
            // Later: a chip's own button may be what asked for the clear.
            item->hide();
            // Detaching at once takes the child out of the box right away, while the deletion
            // itself waits for the event loop.
            item->setParent(nullptr);
            item->deleteLater();
        }
    }
    m_items.clear();
    updateGeometry();
}

int FlowBox::place(int width, bool apply) const
{
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (const QPointer<QWidget> &item : m_items) {
        if (!item || item->isHidden())
            continue;
        // Each item is capped at the box width (at least 1), so an over-wide item is shrunk to fit
        // one row.
        const QSize size = item->sizeHint().boundedTo(QSize(std::max(1, width), QWIDGETSIZE_MAX));
        // A wrap happens only when the row already holds an item, so each row places at least one
        // item. Example: width 100, spacing 8, two items 60 and 50 wide and 30 high. The second
        // would start at x 68, and 68 + 50 > 100, so it moves to y = 30 + runSpacing.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += rowHeight + m_runSpacing;
            rowHeight = 0;
        }
        if (apply)
            item->setGeometry(rtl ? width - x - size.width() : x, y, size.width(), size.height());
        x += size.width() + m_spacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    // With no visible items the height is 0.
    return rowHeight > 0 ? y + rowHeight : 0;
}

int FlowBox::heightForWidth(int width) const
{
    return place(width, false);
}

QSize FlowBox::sizeHint() const
{
    int w = 0;
    for (const QPointer<QWidget> &item : m_items) {
        if (item && !item->isHidden())
            w += item->sizeHint().width() + m_spacing;
    }
    // The preferred width is every visible item's width plus a gap each, capped at 400. The height
    // is what place yields at that width.
    w = std::min(w, 400);
    return { w, heightForWidth(std::max(1, w)) };
}

QSize FlowBox::minimumSizeHint() const
{
    return { 0, 0 };
}

void FlowBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place(width(), true);
}

bool FlowBox::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::LayoutRequest)
        place(width(), true);
    return QWidget::event(event);
}

} // namespace moxil
