/*
 * Re-applies the theme when the system's light or dark choice changes. An application-wide event
 * filter spots ThemeChange events and schedules follow with a zero-delay timer, and m_pending
 * keeps the many events of one switch to a single call.
 */
#include "core/theme/system_theme_follower.h"

#include "core/theme/app_theme.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace moxil {

SystemThemeFollower::SystemThemeFollower(QObject *parent)
    : QObject(parent)
{
    qApp->installEventFilter(this);
}

SystemThemeFollower::~SystemThemeFollower()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool SystemThemeFollower::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ThemeChange && !m_pending) {
        // One switch reaches every window and its widget: follow once, after all of them.
        m_pending = true;
        QTimer::singleShot(0, this, &SystemThemeFollower::follow);
    }
    return QObject::eventFilter(watched, event);
}

void SystemThemeFollower::follow()
{
    m_pending = false;
    // Applying needs a QApplication; a switch to the choice already shown is skipped without a
    // signal.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    const bool dark = AppTheme::systemPrefersDark();
    if (dark == AppTheme::isDark())
        return;
    AppTheme::apply(*app, dark);
    emit themeApplied(dark);
}

} // namespace moxil
