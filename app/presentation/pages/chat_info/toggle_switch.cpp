/*
 * Paints the checkable switch itself: the constructor makes it a fixed-size, keyboard-focusable
 * button, and paintEvent redraws the track, the knob and, when focused, a dotted ring from the
 * current theme's colours.
 */
#include "presentation/pages/chat_info/toggle_switch.h"

#include "core/theme/app_theme.h"
#include "core/theme/focus_ring.h"

#include <QPainter>

namespace moxil {

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    markOwnFocus(this); // paints its focus itself
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const
{
    return { 52, 32 };
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = AppTheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The track is inset by one pixel so the 2-pixel outline of the off state stays inside the
    // widget; at the 52×32 hint it is 50×30 with a radius of 15.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    const bool on = isChecked();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    painter.setOpacity(isEnabled() ? 1.0 : 0.4);
    painter.setPen(on ? Qt::NoPen : QPen(scheme.outline, 2));
    painter.setBrush(on ? scheme.primary : scheme.surfaceContainerHighest);
    painter.drawRoundedRect(track, radius, radius);
    // The knob is larger when on: on a 30-pixel track it is 22 pixels across when on and 16 when
    // off.
    const qreal knob = on ? track.height() - 8 : track.height() - 14;
    // The knob sits at the right end when on in left-to-right and when off in right-to-left; on !=
    // rtl covers all four cases.
    const bool knobAtEnd = on != rtl;
    const qreal centreX = knobAtEnd ? track.right() - radius : track.left() + radius;
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? scheme.onPrimary : scheme.outline);
    painter.drawEllipse(QPointF(centreX, track.center().y()), knob / 2, knob / 2);
    if (hasFocus()) {
        painter.setPen(QPen(scheme.primary, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-0.5, -0.5, 0.5, 0.5), radius, radius);
    }
}

} // namespace moxil
