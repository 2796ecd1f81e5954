/*
 * Builds the tab shell around a page. The path picks the main layout's selected tab, a round
 * create button is made only for exactly "/chats", and its click opens the create sheet over the
 * layout.
 */
#include "core/navigation/shell.h"

#include "core/layout/create_sheet.h"
#include "core/layout/main_layout.h"
#include "core/theme/material_icons.h"

#include <QPointer>
#include <QToolButton>

namespace moxil {

int shellSelectedIndex(const QString &path)
{
    // Prefix matches let subpaths such as "/map/..." keep their tab. Any other path, "/chats"
    // included, selects tab 0.
    if (path.startsWith(QLatin1String("/map")))
        return 1;
    if (path.startsWith(QLatin1String("/notifications")))
        return 2;
    if (path.startsWith(QLatin1String("/profile")))
        return 3;
    return 0;
}

QWidget *shellFloatingActionButton(const QString &path)
{
    // An exact comparison, so "/chats/..." paths get no button.
    if (path != QLatin1String("/chats"))
        return nullptr;
    constexpr int diameter = 56;
    auto *fab = new QToolButton;
    fab->setObjectName(QStringLiteral("createFab"));
    fab->setFixedSize(diameter, diameter);
    fab->setIcon(materialIcon(QStringLiteral("add"), Qt::white, 24));
    fab->setIconSize(QSize(24, 24));
    fab->setCursor(Qt::PointingHandCursor);
    // The radius is diameter / 2 = 28 px, which turns the 56-pixel square into a circle.
    fab->setStyleSheet(QStringLiteral("QToolButton#createFab { background-color: #2196F3; border: none;"
                                      " border-radius: %1px; }"
                                      "QToolButton#createFab:hover { background-color: #1E88E5; }"
                                      "QToolButton#createFab:pressed { background-color: #1976D2; }")
                           .arg(diameter / 2));
    return fab;
}

QWidget *buildShell(QWidget *child, const QString &path)
{
    QWidget *fab = shellFloatingActionButton(path);
    auto *layout = new MainLayout(child, shellSelectedIndex(path), fab);
    // qobject_cast of a null fab yields null, so no connection is made off "/chats".
    if (auto *button = qobject_cast<QToolButton *>(fab)) {
        // The connection uses the layout as its context, so it ends with the layout; the lambda
        // still checks the guarded pointer before opening the sheet.
        QPointer<MainLayout> shell(layout);
        QObject::connect(button, &QToolButton::clicked, layout, [shell] {
            if (shell)
                showCreateBottomSheet(shell);
        });
    }
    return layout;
}

} // namespace moxil
