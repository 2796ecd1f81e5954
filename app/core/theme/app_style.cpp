/*
 * Draws check box and radio button indicators as antialiased shapes in palette colours on top of
 * Fusion. It also keeps labels that use the default leading alignment on their layout's leading
 * edge. polish aligns each label and installs the style as its event filter, so a
 * LayoutDirectionChange aligns it again; unpolish removes that filter. The indicator's size and
 * stroke come from the option rectangle through shared helpers. Each draw routine saves and
 * restores the painter, so callers' pen and brush survive.
 */
#include "core/theme/app_style.h"

#include "core/theme/focus_ring.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

namespace moxil {

namespace {

// The indicator's square, centred in the option's rectangle, one pixel in from its edge.
QRectF indicatorSquare(const QRect &rect)
{
    // A 16×16 rectangle gives side 14. Any side under 6 px floors at 4, so the shape never
    // collapses.
    const qreal side = std::max(4, std::min(rect.width(), rect.height()) - 2);
    // The offsets are fractional so odd differences still centre exactly. For example, a 20×16
    // rectangle gives side 14 at x + 3, y + 1.
    return { rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0, side, side };
}

qreal strokeWidth(qreal side)
{
    // Side 14 gives 2.0, the 2 px outline. Small sides floor at 1.5, and sides from 21 up cap at
    // 3.0.
    return std::clamp(side / 7.0, 1.5, 3.0);
}

// The outline of an unselected indicator: the muted content colour, the text colour under the pointer.
QColor outlineColor(const QStyleOption *option)
{
    // Hover counts only when the widget is enabled, so a disabled indicator under the pointer
    // keeps the muted outline.
    const bool hovered = (option->state & QStyle::State_MouseOver) && (option->state & QStyle::State_Enabled);
    return option->palette.color(hovered ? QPalette::Text : QPalette::PlaceholderText);
}

// The fill of a selected indicator; a disabled one takes the disabled text colour, as Material does.
QColor selectedColor(const QStyleOption *option)
{
    if (!(option->state & QStyle::State_Enabled))
        return option->palette.color(QPalette::Disabled, QPalette::Text);
    return option->palette.color(QPalette::Highlight);
}

// The alignment this style gave a label, so a later direction change knows the label is still its own.
constexpr const char *leadingAlignmentProperty = "moxilLeadingAlignment";

// Aligns a label left at the leading edge to the leading edge of its layout direction (see the header).
void alignWithLayout(QLabel *label)
{
    const Qt::Alignment current = label->alignment();
    const QVariant given = label->property(leadingAlignmentProperty);
    // A label counts as leading if its horizontal alignment is exactly AlignLeft (Qt's default) or
    // still equals the alignment recorded here. The second test is needed because after a
    // right-to-left pass the label holds AlignRight | AlignAbsolute, which the first test rejects.
    const bool leading = (current & Qt::AlignHorizontal_Mask) == Qt::AlignLeft
        || (given.isValid() && current == Qt::Alignment(given.toInt()));
    if (!leading)
        return;
    // AlignAbsolute stops Qt from flipping left and right again by the text's direction, and the
    // vertical bits are kept. For example, AlignLeft | AlignVCenter under right-to-left becomes
    // AlignRight | AlignAbsolute | AlignVCenter.
    const Qt::Alignment aligned = (current & ~Qt::AlignHorizontal_Mask) | Qt::AlignAbsolute
        | (label->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    // Recorded even when nothing changes, so the next direction change still recognises the label
    // as one this style aligned.
    label->setProperty(leadingAlignmentProperty, int(aligned));
    if (aligned != current)
        label->setAlignment(aligned);
}

} // namespace

// QProxyStyle takes ownership of the Fusion style it wraps.
AppStyle::AppStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    // The theme's focus indicator goes with the theme's style.
    FocusRing::install();
}

void AppStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    // Only these two primitives are replaced; every other element, including the indicators'
    // sizes, goes to Fusion.
    switch (element) {
    case PE_IndicatorCheckBox:
        drawCheckBox(option, painter);
        return;
    case PE_IndicatorRadioButton:
        drawRadioButton(option, painter);
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void AppStyle::polish(QWidget *widget)
{
    // Fusion polishes first; only then are labels aligned and watched.
    QProxyStyle::polish(widget);
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        alignWithLayout(label);
        label->installEventFilter(this);
    }
}

void AppStyle::unpolish(QWidget *widget)
{
    // Mirrors polish: only labels had the filter installed.
    if (qobject_cast<QLabel *>(widget))
        widget->removeEventFilter(this);
    QProxyStyle::unpolish(widget);
}

bool AppStyle::eventFilter(QObject *watched, QEvent *event)
{
    // The event is passed on afterwards in every case, so the label still handles its own
    // direction change.
    if (event->type() == QEvent::LayoutDirectionChange) {
        if (auto *label = qobject_cast<QLabel *>(watched))
            alignWithLayout(label);
    }
    return QProxyStyle::eventFilter(watched, event);
}

void AppStyle::drawCheckBox(const QStyleOption *option, QPainter *painter) const
{
    const QRectF box = indicatorSquare(option->rect);
    const qreal side = box.width();
    const qreal stroke = strokeWidth(side);
    const qreal radius = side / 6.0;
    // State_On means checked and State_NoChange means partially checked (tri-state). With neither
    // set, only the outline is drawn.
    const bool checked = option->state & State_On;
    const bool partial = option->state & State_NoChange;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!checked && !partial) {
        painter->setPen(QPen(outlineColor(option), stroke));
        painter->setBrush(Qt::NoBrush);
        // The pen is centred on the path, so insetting by half the stroke keeps the outline's
        // outer edge inside the box.
        const qreal inset = stroke / 2;
        painter->drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), radius, radius);
        painter->restore();
        return;
    }

    painter->setPen(Qt::NoPen);
    painter->setBrush(selectedColor(option));
    painter->drawRoundedRect(box, radius, radius);

    // A disabled box is filled with the disabled text colour, so its mark takes Base for contrast.
    const QColor mark = (option->state & State_Enabled) ? option->palette.color(QPalette::HighlightedText)
                                                        : option->palette.color(QPalette::Base);
    painter->setPen(QPen(mark, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    // Maps fractions of the box to pixels; in a 14-pixel box at the origin, at(0.5, 0.5) is (7,
    // 7).
    auto at = [&box](qreal x, qreal y) { return QPointF(box.x() + x * box.width(), box.y() + y * box.height()); };
    if (partial) {
        // The partial state is a horizontal bar across the middle half.
        painter->drawLine(at(0.25, 0.5), at(0.75, 0.5));
    } else {
        // Three points make the tick: down to the lower middle, then up to the top right.
        const QPointF tick[] = { at(0.22, 0.52), at(0.42, 0.72), at(0.78, 0.30) };
        painter->drawPolyline(tick, 3);
    }
    painter->restore();
}

void AppStyle::drawRadioButton(const QStyleOption *option, QPainter *painter) const
{
    const QRectF circle = indicatorSquare(option->rect);
    const qreal stroke = strokeWidth(circle.width());
    const bool checked = option->state & State_On;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QColor color = checked ? selectedColor(option) : outlineColor(option);
    painter->setPen(QPen(color, stroke));
    painter->setBrush(Qt::NoBrush);
    const qreal inset = stroke / 2;
    painter->drawEllipse(circle.adjusted(inset, inset, -inset, -inset));
    if (checked) {
        // Insetting by a quarter of the width on each side leaves a dot half the circle's
        // diameter, so a 14-pixel circle gets a 7-pixel dot.
        const qreal dot = circle.width() / 4;
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
        painter->drawEllipse(circle.adjusted(dot, dot, -dot, -dot));
    }
    painter->restore();
}

} // namespace moxil
