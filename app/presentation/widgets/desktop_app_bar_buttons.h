#pragma once

// The two app-bar actions that exist only on wide windows: a new chat or point (the create sheet) and the map
// in the right-hand panel. Outside the main layout's desktop layout (inDesktopLayout) they draw nothing and
// take no space; they look again whenever they are shown or moved to another parent, so they follow the layout
// as the window changes it. Both ask the frame around the page (ShellActions) to act.

#include <QPointer>
#include <QWidget>

class QToolButton;

namespace moxil {

class DesktopOnlyAction : public QWidget {
    Q_OBJECT

public:
    // True while the action sits in the desktop layout, the only one that offers it.
    bool isActionShown() const;
    // Shows or hides the action for the layout around it; the main layout calls it when it switches.
    void followLayout();
    QToolButton *button() const { return m_button; }

protected:
    DesktopOnlyAction(const QString &objectName, const QString &iconName, const QString &tooltip, QWidget *parent);
    bool event(QEvent *event) override;

private:
    QToolButton *m_button;
};

// Opens the create sheet.
class DesktopCreateButton : public DesktopOnlyAction {
    Q_OBJECT

public:
    explicit DesktopCreateButton(QWidget *parent = nullptr);
};

// Shows the map in the right-hand panel.
class DesktopMapButton : public DesktopOnlyAction {
    Q_OBJECT

public:
    explicit DesktopMapButton(QWidget *parent = nullptr);
};

} // namespace moxil
