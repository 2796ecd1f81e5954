#pragma once

// The shell around the four tab routes: the main layout with the tab selected by the location's path and,
// on exactly "/chats", the floating create button.

#include <QString>

class QWidget;

namespace moxil {

// "/map..." 1, "/notifications..." 2, "/profile..." 3, anything else 0 (chats).
int shellSelectedIndex(const QString &path);

// The round create button in the theme's primary colour with a plus (objectName "createFab"), or null on
// any path other than "/chats". Its press opens the create sheet over `context`, resolved when pressed.
QWidget *shellFloatingActionButton(const QString &path);

// MainLayout(child, selectedIndex, floatingActionButton) for the tab page `child` shown at `path`.
QWidget *buildShell(QWidget *child, const QString &path);

} // namespace moxil
