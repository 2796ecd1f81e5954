/*
 * Animates a self-deleting emoji overlay: a QVariantAnimation drives progress from 0 to 1, each
 * step stores it and repaints, and paintEvent turns it into scale, opacity and lift through three
 * pure functions of t.
 */
#include "presentation/pages/chat/message_list/reaction_burst.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>

namespace moxil {

namespace {

// Position of t inside the segment [from, to), 0..1.
qreal segment(qreal t, qreal from, qreal to)
{
    // Assumes from < to; for example, t=0.15 in [0, 0.30) gives 0.5.
    return std::clamp((t - from) / (to - from), 0.0, 1.0);
}

qreal easeOut(qreal x)
{
    return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(x);
}

qreal easeIn(qreal x)
{
    return QEasingCurve(QEasingCurve::InCubic).valueForProgress(x);
}

} // namespace

qreal ReactionBurst::scaleAt(qreal t)
{
    // Grows from 0 to 1.25 over the first 30 %; at t=0.15 OutCubic gives 0.875, so the scale is
    // 1.09375.
    if (t < 0.30)
        return 1.25 * easeOut(segment(t, 0, 0.30));
    // Then it shrinks back to full size by 45 %.
    if (t < 0.45)
        return 1.25 - 0.25 * easeIn(segment(t, 0.30, 0.45));
    return 1.0;
}

qreal ReactionBurst::opacityAt(qreal t)
{
    // Fades in linearly over the first 12 %, about 102 ms.
    if (t < 0.12)
        return segment(t, 0, 0.12);
    if (t < 0.62)
        return 1.0;
    return 1.0 - easeIn(segment(t, 0.62, 1.0));
}

qreal ReactionBurst::translateYAt(qreal t)
{
    if (t < 0.62)
        return 0;
    // From 62 % on it rises, reaching 70 px up at the end.
    return -70 * easeIn(segment(t, 0.62, 1.0));
}

ReactionBurst::ReactionBurst(const QString &emoji, QWidget *host)
    : QWidget(host)
    , m_emoji(emoji)
{
    setObjectName(QStringLiteral("reactionBurst"));
    // Input passes through to the widgets underneath, so the window stays usable while the burst
    // plays.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    if (host) {
        setGeometry(host->rect());
        // Follows the host's resizes through eventFilter, so the burst keeps covering it.
        host->installEventFilter(this);
    }
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(durationMs);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        update();
    });
    // The burst frees itself once the animation ends.
    connect(&m_animation, &QVariantAnimation::finished, this, &QObject::deleteLater);
    raise();
    show();
    m_animation.start();
}

bool ReactionBurst::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void ReactionBurst::paintEvent(QPaintEvent *)
{
    const qreal t = m_progress;
    const qreal opacity = opacityAt(t);
    const qreal scale = scaleAt(t);
    // At t=0 the opacity is 0, so nothing is drawn until the animation moves.
    if (opacity <= 0 || scale <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(opacity);
    // Alignment 0.15 on a -1..1 scale: a little below the middle.
    const QPointF centre(width() / 2.0, height() / 2.0 * (1 + 0.15) + translateYAt(t));
    painter.translate(centre);
    painter.scale(scale, scale);
    QFont font = this->font();
    font.setPixelSize(72);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    // The 120 by 100 box is centred on the translated origin, so scaling grows the emoji around
    // its centre.
    painter.drawText(QRectF(-60, -50, 120, 100), Qt::AlignCenter, m_emoji);
}

} // namespace moxil
