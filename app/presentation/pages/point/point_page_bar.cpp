/*
 * Builds a fixed 56-pixel app bar as one horizontal row: a back button hidden until setBack gives
 * it a function, an elided title that takes the spare width, and actions appended after it by
 * addAction. changeEvent keeps the back arrow's direction and the tooltip in step with
 * layout-direction and language changes.
 */
#include "presentation/pages/point/point_page_bar.h"

#include "core/theme/material_icons.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/elided_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace moxil {

namespace {

QIcon backIcon(Qt::LayoutDirection direction)
{
    // The arrow points the way back: to the right in right-to-left layouts.
    return materialIcon(direction == Qt::RightToLeft ? QStringLiteral("arrow_forward") : QStringLiteral("arrow_back"));
}

} // namespace

PointPageBar::PointPageBar(const QString &name, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(name + QStringLiteral("AppBar"));
    setFixedHeight(56);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(8, 0, 8, 0);
    m_layout->setSpacing(4);

    m_back = new QToolButton(this);
    m_back->setObjectName(name + QStringLiteral("Back"));
    m_back->setIcon(backIcon(layoutDirection()));
    m_back->setIconSize(QSize(24, 24));
    m_back->setAutoRaise(true);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->hide();
    // maybeOf can give nothing when no localizations exist yet, and the tooltip is then left
    // unset. The LanguageChange branch in changeEvent fills it later through of().
    if (const auto l10n = AppLocalizations::maybeOf())
        m_back->setToolTip(l10n->pointPageBack());
    // The lambda reads m_onBack at click time, so a later setBack replaces the action without
    // reconnecting.
    connect(m_back, &QToolButton::clicked, this, [this] {
        if (m_onBack)
            m_onBack();
    });
    m_layout->addWidget(m_back);
    m_layout->addSpacing(8);

    // A title wider than the bar is set smaller first, then cut with an ellipsis, never in the middle of a word.
    auto *title = new ElidedLabel(this);
    title->setMinimumPixelSize(15);
    m_title = title;
    m_title->setObjectName(name + QStringLiteral("Title"));
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(20);
    titleFont.setWeight(QFont::Medium);
    m_title->setFont(titleFont);
    // Stretch factor 1 gives the title all the room left over, so actions added later sit at the
    // far end of the bar.
    m_layout->addWidget(m_title, 1);
}

void PointPageBar::setTitle(const QString &title)
{
    m_title->setText(title);
}

void PointPageBar::setBack(std::function<void()> onBack)
{
    m_onBack = std::move(onBack);
    // An empty std::function converts to false, which hides the button again.
    m_back->setVisible(bool(m_onBack));
}

void PointPageBar::addAction(QWidget *action)
{
    // Reparenting makes the bar own the action. Actions are laid out after the title, in the order
    // of the calls.
    action->setParent(this);
    m_layout->addWidget(action);
}

void PointPageBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        m_back->setIcon(backIcon(layoutDirection()));
    else if (event->type() == QEvent::LanguageChange)
        m_back->setToolTip(AppLocalizations::of().pointPageBack());
    QWidget::changeEvent(event);
}

QToolButton *pointBarIconButton(const QString &objectName, const QString &icon, QWidget *parent, const QColor &color)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(materialIcon(icon, color));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace moxil
