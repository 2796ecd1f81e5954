/*
 * Builds the map's bottom info card: a small handle bar on top, then a row holding a
 * caller-supplied leading widget, a title with an optional subtitle and extra line, and one action
 * button. Colours come from AppTheme::current() when the panel is built. The widget is translucent
 * because paintEvent draws the card itself, with only the top corners rounded.
 */
#include "presentation/pages/map/info_panel.h"

#include "core/theme/app_theme.h"
#include "presentation/widgets/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace moxil {

namespace {

constexpr int kCornerRadius = 20;

// A name or description of any length: cut with an ellipsis, the whole text as tooltip.
ElidedLabel *textLine(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *label = new ElidedLabel(text, parent);
    label->setObjectName(objectName);
    return label;
}

} // namespace

_InfoPanel::_InfoPanel(QWidget *leading, const QString &title, const std::optional<QString> &subtitle,
    const std::optional<QString> &extra, const QString &actionLabel, std::function<void()> action, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mapInfoPanel"));
    setAttribute(Qt::WA_TranslucentBackground);
    const ColorScheme &scheme = AppTheme::current();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 8, 16, 16);
    outer->setSpacing(8);

    auto *handle = new QWidget(this);
    handle->setObjectName(QStringLiteral("mapInfoPanelHandle"));
    handle->setFixedSize(36, 4);
    handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(scheme.outlineVariant.name()));
    outer->addWidget(handle, 0, Qt::AlignHCenter);

    auto *row = new QHBoxLayout();
    row->setSpacing(12);
    // Reparenting makes the panel own the leading widget, so it is deleted with the panel.
    leading->setParent(this);
    row->addWidget(leading, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    ElidedLabel *titleLabel = textLine(title, QStringLiteral("mapInfoPanelTitle"), this);
    QFont titleFont = titleLabel->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(16);
    titleLabel->setFont(titleFont);
    // The Ignored horizontal policy lets a long title shrink and elide instead of widening the
    // panel.
    titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(titleLabel);
    const QString muted = QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name());
    if (subtitle) {
        ElidedLabel *label = textLine(*subtitle, QStringLiteral("mapInfoPanelSubtitle"), this);
        label->setStyleSheet(muted);
        // The subtitle may take up to two lines, and height-for-width lets its height follow the
        // width it is given.
        label->setMaximumLines(2);
        QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        label->setSizePolicy(policy);
        texts->addWidget(label);
    }
    if (extra) {
        ElidedLabel *label = textLine(*extra, QStringLiteral("mapInfoPanelExtra"), this);
        label->setStyleSheet(muted);
        texts->addWidget(label);
    }
    row->addLayout(texts, 1);

    m_action = new QPushButton(actionLabel, this);
    m_action->setObjectName(QStringLiteral("mapInfoPanelAction"));
    m_action->setCursor(Qt::PointingHandCursor);
    // The action is moved into the lambda; an empty std::function makes the button do nothing.
    connect(m_action, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    row->addWidget(m_action, 0, Qt::AlignVCenter);
    outer->addLayout(row);
}

void _InfoPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    QPainterPath card;
    // The sides run past the bottom edge, so the lower edge is straight and fully covered. Only
    // the two top corners are arcs of radius 20: from 180 to 90 degrees on the left, then from 90
    // to 0 on the right.
    card.moveTo(box.left(), box.bottom() + 1);
    card.lineTo(box.left(), box.top() + kCornerRadius);
    card.arcTo(QRectF(box.left(), box.top(), 2 * kCornerRadius, 2 * kCornerRadius), 180, -90);
    card.lineTo(box.right() - kCornerRadius, box.top());
    card.arcTo(QRectF(box.right() - 2 * kCornerRadius, box.top(), 2 * kCornerRadius, 2 * kCornerRadius), 90, -90);
    card.lineTo(box.right(), box.bottom() + 1);
    card.closeSubpath();
    painter.fillPath(card, AppTheme::current().surface);
}

} // namespace moxil
