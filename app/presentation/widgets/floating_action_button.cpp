/*
 * Draws a fixed-size round button entirely from the palette. circleColor picks the fill for the
 * current press or hover state, and paintEvent draws the circle and then a centred icon in the
 * contrasting colour.
 */
#include "presentation/widgets/floating_action_button.h"

#include "core/theme/material_icons.h"

#include <QEvent>
#include <QPainter>

namespace moxil {

namespace {

// A state layer: `over` laid on `base` at the given opacity.
QColor blended(const QColor &base, const QColor &over, double opacity)
{
    // A linear mix per channel: at 0.12, each channel moves 12% of the way toward `over`. The
    // result is always opaque, whatever alpha the inputs carry.
    return QColor::fromRgbF(base.redF() + (over.redF() - base.redF()) * opacity,
        base.greenF() + (over.greenF() - base.greenF()) * opacity,
        base.blueF() + (over.blueF() - base.blueF()) * opacity);
}

} // namespace

FloatingActionButton::FloatingActionButton(const QString &iconName, QWidget *parent)
    : QAbstractButton(parent)
    , m_iconName(iconName)
{
    setFixedSize(kDiameter, kDiameter);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

QColor FloatingActionButton::circleColor() const
{
    const QColor primary = palette().color(QPalette::Active, QPalette::Highlight);
    const QColor content = palette().color(QPalette::Active, QPalette::HighlightedText);
    // Press is checked before hover, so a held button under the mouse shows the stronger 12%
    // layer.
    if (isDown())
        return blended(primary, content, 0.12);
    if (underMouse())
        return blended(primary, content, 0.08);
    return primary;
}

void FloatingActionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(circleColor());
    painter.drawEllipse(rect());
    const QColor content = palette().color(QPalette::Active, QPalette::HighlightedText);
    const int icon = 24;
    // Centred: (56 - 24) / 2 = 16 px in on each side.
    const QRect iconRect((width() - icon) / 2, (height() - icon) / 2, icon, icon);
    painter.drawPixmap(iconRect, materialPixmap(m_iconName, content, icon, devicePixelRatioF()));
}

void FloatingActionButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    QAbstractButton::changeEvent(event);
}

} // namespace moxil
