/*
 * Shows one pinned message as a clickable strip. setPinned stores the list, clamps the index and
 * shows the strip only when something is pinned. A slide animation fades the new text in when the
 * index moves. A click reports the shown message's id, and the arrow button only emits
 * nextRequested; moving the index is left to the next setPinned call.
 */
#include "presentation/pages/chat/pinned_banner.h"

#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_changes.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/chat/reply_format.h"
#include "presentation/widgets/elided_label.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVariantAnimation>

namespace moxil {

PinnedBanner::PinnedBanner(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pinnedBanner"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(44);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 6, 0);
    layout->setSpacing(8);
    auto *pin = new QLabel(this);
    layout->addWidget(pin);
    auto *bar = new QWidget(this);
    bar->setFixedSize(2, 28);
    bar->setAttribute(Qt::WA_StyledBackground, true);
    layout->addWidget(bar);
    m_text = new ElidedLabel(this);
    m_text->setObjectName(QStringLiteral("pinnedBannerText"));
    // An ignored horizontal policy lets the text shrink below its natural width, so it elides
    // instead of widening the banner.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_text, 1);
    m_next = new QToolButton(this);
    m_next->setObjectName(QStringLiteral("pinnedBannerNext"));
    m_next->setIcon(materialIcon(QStringLiteral("keyboard_arrow_up"), &ColorScheme::primary, 22));
    m_next->setAutoRaise(true);
    connect(m_next, &QToolButton::clicked, this, &PinnedBanner::nextRequested);
    layout->addWidget(m_next);

    auto *fade = new QGraphicsOpacityEffect(m_text);
    fade->setOpacity(1.0);
    m_text->setGraphicsEffect(fade);
    m_slide = new QVariantAnimation(this);
    m_slide->setDuration(250);
    m_slide->setStartValue(0.0);
    m_slide->setEndValue(1.0);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this, fade](const QVariant &value) {
        const qreal t = value.toReal();
        fade->setOpacity(t);
        // The bottom margin shrinks from one line height to zero while the opacity rises from 0 to
        // 1, moving the vertically centred text into place as it fades in.
        m_text->setContentsMargins(0, 0, 0, int((1.0 - t) * m_text->fontMetrics().height()));
    });
    m_next->setToolTip(AppLocalizations::maybeOf().value_or(AppLocalizations()).nextPinnedTooltip());
    // Every colour-dependent piece is set in this lambda: the pin pixmap at the widget's pixel
    // ratio, the bar colour and the text colour.
    keepThemed(this, [this, pin, bar] {
        const ColorScheme &scheme = AppTheme::current();
        pin->setPixmap(materialPixmap(QStringLiteral("push_pin"), scheme.primary, 18, devicePixelRatioF()));
        bar->setStyleSheet(QStringLiteral("background: %1;").arg(scheme.primary.name()));
        m_text->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurface.name()));
    });
    // Hidden until setPinned receives a non-empty list.
    hide();
}

void PinnedBanner::changeEvent(QEvent *event)
{
    // Absolute alignment stops Qt from mirroring it again, so right-to-left text sits against the
    // right edge.
    if (event->type() == QEvent::LayoutDirectionChange)
        m_text->setAlignment((layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute
            | Qt::AlignVCenter);
    if (event->type() == QEvent::LanguageChange)
        m_next->setToolTip(AppLocalizations::maybeOf().value_or(AppLocalizations()).nextPinnedTooltip());
    QWidget::changeEvent(event);
}

void PinnedBanner::setPinned(const QList<Message> &pinnedNewestFirst, int index)
{
    const int previous = m_index;
    const QString previousId = shownMessageId();
    m_pinned = pinnedNewestFirst;
    // An out-of-range index is clamped; for example, index 5 with three pins shows index 2, the
    // oldest.
    m_index = m_pinned.isEmpty() ? 0 : std::clamp(index, 0, int(m_pinned.size()) - 1);
    setVisible(!m_pinned.isEmpty());
    m_text->setAlignment(
        (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_next->setVisible(m_pinned.size() >= 2);
    m_text->setText(shownText().simplified());
    // The slide plays only when the index changed and something was shown before, so the first
    // fill and a refresh at the same index appear without animation.
    if (!m_pinned.isEmpty() && previous != m_index && !previousId.isEmpty())
        m_slide->start();
}

QString PinnedBanner::shownMessageId() const
{
    return m_pinned.isEmpty() ? QString() : m_pinned.at(m_index).id;
}

QString PinnedBanner::shownText() const
{
    return m_pinned.isEmpty() ? QString() : messageBody(m_pinned.at(m_index).content);
}

void PinnedBanner::mouseReleaseEvent(QMouseEvent *event)
{
    // Reports only a left release that ends inside the banner, so dragging off cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !m_pinned.isEmpty())
        emit messageClicked(shownMessageId());
    QWidget::mouseReleaseEvent(event);
}

void PinnedBanner::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = AppTheme::current();
    QPainter painter(this);
    // The 40 % primary-container tint is laid over an opaque surface fill, so the banner stays
    // opaque.
    painter.fillRect(rect(), scheme.surface);
    QColor fill = scheme.primaryContainer;
    fill.setAlphaF(0.4);
    painter.fillRect(rect(), fill);
    QPen line(scheme.primary);
    line.setWidthF(0.5);
    painter.setPen(line);
    // A half-pixel line centred 0.25 px above the bottom edge lies fully inside the widget.
    painter.drawLine(QPointF(0, height() - 0.25), QPointF(width(), height() - 0.25));
}

} // namespace moxil
