#pragma once

// Widgets that take colours from the theme when they are built (a style sheet with the scheme's colours, an
// icon in a role's colour) follow a theme switch through this: AppTheme::apply announces every theme it
// applies on ThemeChanges::notifier(), after the application's palette and style sheet are in place.
//
// Hand the part of the construction that reads colours to keepThemed: it runs now and again after each
// switch, for as long as the widget lives. Never write the theme into a style sheet once.

#include "core/theme/color_scheme.h"

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace moxil {

class ThemeChanges : public QObject {
    Q_OBJECT

public:
    // The one object that announces switches (lives for the process).
    static ThemeChanges *notifier();

signals:
    // After a theme was applied, the same or another one.
    void applied(bool dark);

private:
    ThemeChanges() = default;
};

// Runs `restyle` now, and again after each theme AppTheme::apply puts in place, for as long as `widget` lives.
void keepThemed(QWidget *widget, std::function<void()> restyle);

// The widget's own style sheet, written by `sheet` from the current theme's colours, now and after each switch.
void keepThemedSheet(QWidget *widget, std::function<QString(const ColorScheme &)> sheet);

} // namespace moxil
