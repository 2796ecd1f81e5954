/*
 * Lists the ways a window's widgets reach sideways. Each visible child is checked for a horizontal
 * scroll range and for a box beyond the window's edges. Widgets inside a strip meant to scroll
 * sideways are skipped, and describeWidget() names each widget in the fault text.
 */
#include "ui/sweep/sweep_layout_checks.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace moxil::test {

namespace {

constexpr int tolerance = 1; // a pixel of rounding at the edge

// A strip counts as sideways when its vertical bar is forced off and its horizontal bar may show,
// so its horizontal scrolling is intended.
bool scrollsSideways(const QWidget *widget)
{
    const auto *area = qobject_cast<const QAbstractScrollArea *>(widget);
    return area && area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
        && area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

bool insideSidewaysStrip(const QWidget *widget, const QWidget *window)
{
    // Starts at the parent and stops before the window, so neither the widget nor the window
    // itself counts.
    for (const QWidget *up = widget->parentWidget(); up && up != window; up = up->parentWidget()) {
        if (scrollsSideways(up))
            return true;
    }
    return false;
}

} // namespace

QString describeWidget(const QWidget *widget)
{
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        text += QLatin1Char('#') + widget->objectName();
    // The nearest named ancestor places it on the page.
    for (const QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (!up->objectName().isEmpty()) {
            text += QStringLiteral(" in %1#%2").arg(QString::fromLatin1(up->metaObject()->className()), up->objectName());
            break;
        }
    }
    return text;
}

QStringList sidewaysFaults(QWidget &window)
{
    QStringList faults;
    const int width = window.width();
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        // Hidden widgets, widgets with no area and separate windows such as dialogs are not
        // measured.
        if (!widget->isVisible() || widget->width() <= 0 || widget->height() <= 0 || widget->isWindow())
            continue;
        if (insideSidewaysStrip(widget, &window))
            continue;
        // A sideways strip's own range is allowed, but its box is still checked below.
        if (auto *area = qobject_cast<QAbstractScrollArea *>(widget); area && !scrollsSideways(area)) {
            const QScrollBar *bar = area->horizontalScrollBar();
            if (bar && bar->maximum() > bar->minimum())
                faults << QStringLiteral("%1 scrolls sideways by %2 px").arg(describeWidget(area)).arg(bar->maximum() - bar->minimum());
        }
        const QRect box(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        // right() + 1 is one past the last column. In a 360 px window, a widget at x 355 that is 7
        // px wide ends at 362, which is past 361 and fails; at 6 px wide it passes.
        if (box.left() < -tolerance || box.right() + 1 > width + tolerance)
            faults << QStringLiteral("%1 spans x %2..%3 in a %4 px window")
                          .arg(describeWidget(widget))
                          .arg(box.left())
                          .arg(box.right() + 1)
                          .arg(width);
    }
    return faults;
}

} // namespace moxil::test
