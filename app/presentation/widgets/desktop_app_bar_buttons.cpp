/*
 * Implements the app-bar buttons that appear only in the desktop layout. DesktopOnlyAction wraps a
 * hidden tool button in a fixed-size container. On show, on reparenting, or when called, it asks
 * inDesktopLayout whether the button should appear. The two subclasses set an icon and keep their
 * tooltip in the current language. They forward a click to the ShellActions looked up for the
 * widget, and do nothing when none is found.
 */
#include "presentation/widgets/desktop_app_bar_buttons.h"

#include "core/di/provider.h"
#include "core/theme/material_icons.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/navigation/shell_actions.h"
#include "presentation/widgets/keep_translated.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

namespace moxil {

DesktopOnlyAction::DesktopOnlyAction(
    const QString &objectName, const QString &iconName, const QString &tooltip, QWidget *parent)
    : QWidget(parent)
    , m_button(new QToolButton(this))
{
    setObjectName(objectName);
    // With a fixed policy the container takes exactly its hint, so the room it asks for follows
    // the button's visibility.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    m_button->setObjectName(objectName + QStringLiteral("Button"));
    m_button->setIcon(materialIcon(iconName));
    m_button->setIconSize(QSize(24, 24));
    m_button->setToolTip(tooltip);
    m_button->setAutoRaise(true);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 20px; padding: 8px; }"
                                           "QToolButton:hover { background: rgba(127, 127, 127, 40); }"));
    // The button starts hidden; followLayout reveals it once the widget can tell where it sits.
    m_button->hide();
}

bool DesktopOnlyAction::isActionShown() const
{
    return !m_button->isHidden();
}

bool DesktopOnlyAction::event(QEvent *event)
{
    // The layout is known only once the action is placed; it can change when an ancestor moves.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        followLayout();
    return QWidget::event(event);
}

void DesktopOnlyAction::followLayout()
{
    const bool shown = inDesktopLayout(this);
    // Returns early when nothing would change, so repeated Show events cause no relayout.
    if (shown == isActionShown())
        return;
    // This widget itself stays visible, so it keeps its place in the bar; it is empty when narrow.
    m_button->setVisible(shown);
    // This tells the enclosing layout that the hint changed, so the bar gives room to the button
    // or takes it back.
    updateGeometry();
}

DesktopCreateButton::DesktopCreateButton(QWidget *parent)
    : DesktopOnlyAction(QStringLiteral("desktopCreateButton"), QStringLiteral("add"), QString(), parent)
{
    keepTranslated(this,
        [this] { button()->setToolTip(AppLocalizations::maybeOf().value_or(AppLocalizations()).createTooltip()); });
    connect(button(), &QToolButton::clicked, this, [this] {
        // The lookup runs at click time, so it finds the ShellActions around the widget where it
        // sits then; no action runs when none is found.
        if (ShellActions *shell = lookup<ShellActions>(this))
            shell->openCreateSheet(this);
    });
}

DesktopMapButton::DesktopMapButton(QWidget *parent)
    : DesktopOnlyAction(QStringLiteral("desktopMapButton"), QStringLiteral("map"), QString(), parent)
{
    keepTranslated(
        this, [this] { button()->setToolTip(AppLocalizations::maybeOf().value_or(AppLocalizations()).navMap()); });
    connect(button(), &QToolButton::clicked, this, [this] {
        if (ShellActions *shell = lookup<ShellActions>(this))
            shell->showMapInPanel();
    });
}

} // namespace moxil
