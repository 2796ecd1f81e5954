/*
 * Holds the process-wide notifier and binds restyling code to it.
 */
#include "core/theme/theme_changes.h"

#include "core/theme/app_theme.h"

#include <QWidget>

namespace moxil {

ThemeChanges *ThemeChanges::notifier()
{
    static ThemeChanges *const instance = new ThemeChanges; // kept for the process, like the application palette
    return instance;
}

void keepThemed(QWidget *widget, std::function<void()> restyle)
{
    restyle();
    // The widget is the connection's context, so the connection ends when the widget is destroyed;
    // restyle has already run once above.
    QObject::connect(
        ThemeChanges::notifier(), &ThemeChanges::applied, widget, [restyle = std::move(restyle)] { restyle(); });
}

void keepThemedSheet(QWidget *widget, std::function<QString(const ColorScheme &)> sheet)
{
    keepThemed(widget, [widget, sheet = std::move(sheet)] { widget->setStyleSheet(sheet(AppTheme::current())); });
}

} // namespace moxil
