/*
 * Draws one button in four looks: Row, Filled, Outlined and Danger. The constructor builds a
 * centred icon and text pair except for Row, which gets only a padded layout. The ink comes from
 * foreground, which depends on the kind, the colours set through setColors and the current theme.
 * updateIcon recolours the icon pixmap and the text from that ink, and runs again on palette or
 * style changes. paintEvent draws the background, the hover and pressed states and its own dotted
 * focus ring, while enter and leave events track the hover flag.
 */
#include "presentation/pages/chat_info/content_button.h"

#include "core/theme/app_theme.h"
#include "core/theme/focus_ring.h"
#include "core/theme/material_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace moxil {

namespace {

// The red used both for the Danger outline and for its text and icon ink.
const QColor kRed(0xE5, 0x39, 0x35);

} // namespace

// Hover tracking must be on for the enter and leave events that drive m_hover.
ContentButton::ContentButton(Kind kind, QWidget *parent)
    : QAbstractButton(parent)
    , m_kind(kind)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    markOwnFocus(this); // paints its focus itself
    setAttribute(Qt::WA_Hover);
    m_layout = new QHBoxLayout(this);
    // A Row keeps an empty layout with its margins; m_icon and m_text are never created, and
    // setLabel, label and updateIcon check for that.
    if (kind == Kind::Row) {
        m_layout->setContentsMargins(16, 8, 16, 8);
        m_layout->setSpacing(16);
        return;
    }
    setMinimumHeight(48);
    m_layout->setContentsMargins(16, 6, 16, 6);
    m_layout->setSpacing(8);
    m_icon = new QLabel(this);
    // Mouse events pass through the labels to the button, so a click anywhere on it presses it.
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_text = new QLabel(this);
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_text->setTextFormat(Qt::PlainText);
    QFont font = m_text->font();
    font.setWeight(QFont::DemiBold);
    m_text->setFont(font);
    // Stretches on both sides keep the icon and text centred together.
    m_layout->addStretch(1);
    m_layout->addWidget(m_icon);
    m_layout->addWidget(m_text);
    m_layout->addStretch(1);
}

void ContentButton::setIconName(const QString &name)
{
    m_iconName = name;
    updateIcon();
}

void ContentButton::setLabel(const QString &text)
{
    // Only non-Row kinds show the text in a label; the button's own text is set in every case.
    if (m_text)
        m_text->setText(text);
    setText(text); // for accessibility and tests
}

QString ContentButton::label() const
{
    // A Row has no label, so its text comes from the button itself.
    return m_text ? m_text->text() : text();
}

void ContentButton::setColors(const QColor &background, const QColor &foreground)
{
    m_background = background;
    m_foreground = foreground;
    updateIcon();
    update();
}

// Filled uses the colour from setColors when valid, else onPrimary; Danger is always red; Outlined
// and Row use the theme's primary colour.
QColor ContentButton::foreground() const
{
    const ColorScheme &scheme = AppTheme::current();
    switch (m_kind) {
    case Kind::Filled:
        return m_foreground.isValid() ? m_foreground : scheme.onPrimary;
    case Kind::Danger:
        return kRed;
    default:
        return scheme.primary;
    }
}

void ContentButton::updateIcon()
{
    // Row buttons have no icon or text label to recolour.
    if (!m_icon)
        return;
    const QColor ink = foreground();
    // An empty icon name hides the icon, leaving the text alone at the centre.
    m_icon->setVisible(!m_iconName.isEmpty());
    if (!m_iconName.isEmpty())
        m_icon->setPixmap(materialPixmap(m_iconName, ink, 20, devicePixelRatioF()));
    // The text takes the same ink as the icon so both change together.
    m_text->setStyleSheet(QStringLiteral("color: %1;").arg(ink.name()));
}

void ContentButton::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = AppTheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so a 1 px outline falls on whole pixels inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor hoverTint = foreground();
    // Outlined and Danger fill with their ink at alpha 20 on hover and 40 while pressed.
    hoverTint.setAlpha(isDown() ? 40 : 20);
    switch (m_kind) {
    case Kind::Filled: {
        QColor fill = m_background.isValid() ? m_background : scheme.primary;
        // Filled gets lighter instead of tinted: 110% on hover, 120% while pressed.
        if (m_hover || isDown())
            fill = fill.lighter(isDown() ? 120 : 110);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(box, 12, 12);
        break;
    }
    case Kind::Outlined:
    case Kind::Danger:
        painter.setPen(QPen(m_kind == Kind::Danger ? kRed : scheme.outline, 1));
        // No fill unless hovered or pressed, so the outline shows over the parent's background.
        painter.setBrush(m_hover || isDown() ? QBrush(hoverTint) : QBrush(Qt::NoBrush));
        painter.drawRoundedRect(box, 12, 12);
        break;
    // A Row has no border; it only shades its whole rect while hovered or pressed.
    case Kind::Row:
        if (m_hover || isDown())
            painter.fillRect(rect(),
                QColor(scheme.onSurface.red(), scheme.onSurface.green(), scheme.onSurface.blue(), isDown() ? 30 : 14));
        break;
    }
    // Drawn 2 px inside the shape, with a radius of 10 to follow the 12 px corners.
    if (hasFocus()) {
        painter.setPen(QPen(scheme.primary, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(2, 2, -2, -2), 10, 10);
    }
}

void ContentButton::changeEvent(QEvent *event)
{
    // The ink may change with palette or style, so the icon pixmap and text colour are rebuilt.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        updateIcon();
    QAbstractButton::changeEvent(event);
}

void ContentButton::enterEvent(QEnterEvent *event)
{
    // m_hover is read only by paintEvent, so the repaint request is what makes it visible.
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ContentButton::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace moxil
