/*
 * Wraps a tab page in the main layout: shellSelectedIndex picks the tab from the path's prefix,
 * shellFloatingActionButton makes the create button only for exactly "/chats", and buildShell
 * joins them and wires the button's press to the create sheet.
 */
#include "presentation/shell/shell.h"

#include "presentation/shell/create_sheet.h"
#include "presentation/shell/main_layout.h"
#include "presentation/widgets/floating_action_button.h"

#include <QAbstractButton>
#include <QPointer>

namespace moxil {

int shellSelectedIndex(const QString &path)
{
    // These are prefix tests, so "/profile/edit" selects 3 and "/mapx" also selects 1.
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
    if (path != QLatin1String("/chats"))
        return nullptr;
    auto *fab = new FloatingActionButton(QStringLiteral("add"));
    fab->setObjectName(QStringLiteral("createFab"));
    return fab;
}

QWidget *buildShell(QWidget *child, const QString &path)
{
    QWidget *fab = shellFloatingActionButton(path);
    auto *layout = new MainLayout(child, shellSelectedIndex(path), fab);
    if (auto *button = qobject_cast<QAbstractButton *>(fab)) {
        // The guarded pointer makes a press that arrives after the layout is deleted do nothing
        // instead of opening a sheet on a dead widget.
        QPointer<MainLayout> shell(layout);
        QObject::connect(button, &QAbstractButton::clicked, layout, [shell] {
            if (shell)
                showCreateBottomSheet(shell);
        });
    }
    return layout;
}

} // namespace moxil
