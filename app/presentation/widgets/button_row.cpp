/*
 * Lays its buttons out in one row of equal shares when each button's preferred width fits its
 * share, else stacks them full width. fitsSideBySide makes that choice, and measure gives the
 * height for a width. place sets the geometries and emits arrangementChanged when the choice
 * flips. heightForWidth, resizes and layout, direction or language events all go through these,
 * and hidden or deleted buttons are left out everywhere.
 */
#include "presentation/widgets/button_row.h"

#include <QAbstractButton>
#include <QEvent>
#include <QStyle>

#include <algorithm>

namespace moxil {

ButtonRow::ButtonRow(int spacing, QWidget *parent)
    : QWidget(parent)
    , m_spacing(spacing)
{
    // Stacking adds height, so the policy tells the parent layout that height depends on width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ButtonRow::addButton(QAbstractButton *button)
{
    // A button whose label changes asks this row, its parent without a layout, to place it again.
    button->setParent(this);
    m_buttons << button;
    updateGeometry();
}

QList<QAbstractButton *> ButtonRow::visibleButtons() const
{
    QList<QAbstractButton *> shown;
    // Entries of deleted buttons read null and are skipped, so m_buttons may keep stale entries.
    for (const QPointer<QAbstractButton> &button : m_buttons) {
        if (button && !button->isHidden())
            shown << button;
    }
    return shown;
}

bool ButtonRow::fitsSideBySide(int width) const
{
    const QList<QAbstractButton *> buttons = visibleButtons();
    if (buttons.isEmpty())
        return true;
    // Width 300, spacing 8, three buttons: share = (300 − 16) / 3 = 94, so one button hinting 95
    // wide stacks the row.
    const int share = (width - m_spacing * int(buttons.size() - 1)) / int(buttons.size());
    return std::all_of(buttons.begin(), buttons.end(), [share](const QAbstractButton *b) {
        return b->sizeHint().width() <= share;
    });
}

int ButtonRow::measure(int width) const
{
    const QList<QAbstractButton *> buttons = visibleButtons();
    if (buttons.isEmpty())
        return 0;
    int rowHeight = 0;
    for (const QAbstractButton *button : buttons)
        rowHeight = std::max(rowHeight, button->sizeHint().height());
    if (fitsSideBySide(width))
        return rowHeight;
    // Three stacked rows of 40 with spacing 8 give 3 × 48 − 8 = 136.
    return int(buttons.size()) * (rowHeight + m_spacing) - m_spacing;
}

int ButtonRow::place(int width)
{
    const QList<QAbstractButton *> buttons = visibleButtons();
    if (buttons.isEmpty())
        return 0;
    int rowHeight = 0;
    for (const QAbstractButton *button : buttons)
        rowHeight = std::max(rowHeight, button->sizeHint().height());
    const int count = int(buttons.size());
    const bool sideBySide = fitsSideBySide(width);
    if (sideBySide) {
        const int share = (width - m_spacing * (count - 1)) / count;
        int x = 0;
        for (int i = 0; i < count; ++i) {
            // The last one takes what rounding left over.
            const int w = i == count - 1 ? width - x : share;
            // visualRect mirrors each slot in right-to-left layouts, so the first button lands on
            // the right.
            buttons[i]->setGeometry(QStyle::visualRect(layoutDirection(), rect(), QRect(x, 0, w, rowHeight)));
            x += w + m_spacing;
        }
    } else {
        int y = 0;
        for (QAbstractButton *button : buttons) {
            button->setGeometry(0, y, width, rowHeight);
            y += rowHeight + m_spacing;
        }
    }
    // Emitted only when the arrangement flips, not on every placement.
    if (sideBySide != m_sideBySide) {
        m_sideBySide = sideBySide;
        emit arrangementChanged(sideBySide);
    }
    // Returns what heightForWidth reports for this width.
    return measure(width);
}

int ButtonRow::heightForWidth(int width) const
{
    return measure(width);
}

QSize ButtonRow::sizeHint() const
{
    int width = 0;
    for (const QAbstractButton *button : visibleButtons())
        width += button->sizeHint().width() + m_spacing;
    // Drops the trailing spacing; with no buttons the clamp keeps the width at 0 instead of
    // −spacing.
    width = std::max(0, width - m_spacing);
    return { width, heightForWidth(width) };
}

QSize ButtonRow::minimumSizeHint() const
{
    // Stacked, the row is as narrow as its widest button allows; its height comes from heightForWidth.
    int width = 0;
    for (const QAbstractButton *button : visibleButtons())
        width = std::max(width, button->minimumSizeHint().width());
    return { width, 0 };
}

void ButtonRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place(width());
}

bool ButtonRow::event(QEvent *event)
{
    // Direction changes mirror the row and language changes can change label widths, so both
    // re-place the buttons like a layout request.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::LayoutDirectionChange
        || event->type() == QEvent::LanguageChange) {
        updateGeometry();
        place(width());
    }
    return QWidget::event(event);
}

} // namespace moxil
