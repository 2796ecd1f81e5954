/*
 * Paints a rounded card and turns a left-button release inside it, or Return, Enter or Space while
 * focused, into clicked. The fill is the theme's container colour with an outline unless
 * setBackground gave a colour. Hover and focus add a faint onSurface tint, and only while the card
 * is clickable.
 */
#include "presentation/pages/profile/clickable_card.h"

#include "core/theme/app_theme.h"
#include "core/theme/focus_ring.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace moxil {

ClickableCard::ClickableCard(QWidget *parent, int radius)
    : QWidget(parent)
    , m_radius(radius)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    markOwnFocus(this); // paints its focus itself
    setAttribute(Qt::WA_Hover);
}

void ClickableCard::setBackground(const QColor &color)
{
    m_background = color;
    update();
}

void ClickableCard::setClickable(bool clickable)
{
    // A non-clickable card gets the arrow cursor and leaves the tab chain, and the event handlers
    // also check m_clickable.
    m_clickable = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(clickable ? Qt::TabFocus : Qt::NoFocus);
}

void ClickableCard::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = AppTheme::current();
    QColor fill = m_background.isValid() ? m_background : scheme.surfaceContainerLow;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset keeps the 1 px outline stroke inside the widget so its antialiased edge
    // is not clipped.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    painter.fillPath(path, fill);
    if (!m_background.isValid()) {
        painter.setPen(QPen(scheme.outlineVariant, 1));
        painter.drawPath(path);
    }
    if (m_clickable && (m_hovered || hasFocus()))
        painter.fillPath(path, QColor(scheme.onSurface.red(), scheme.onSurface.green(), scheme.onSurface.blue(), 14));
}

void ClickableCard::mouseReleaseEvent(QMouseEvent *event)
{
    // The release must land inside the card, so pressing and dragging off cancels the click.
    if (m_clickable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}

void ClickableCard::keyPressEvent(QKeyEvent *event)
{
    if (m_clickable
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        emit clicked();
        // Returns without the base handler so the key does not also reach the parent.
        return;
    }
    QWidget::keyPressEvent(event);
}

void ClickableCard::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void ClickableCard::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

} // namespace moxil
