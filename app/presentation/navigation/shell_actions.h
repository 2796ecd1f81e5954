#pragma once

// What a tab page's app bar asks of the frame around it without naming the pages the frame knows: the create
// sheet and the map in the right-hand panel. The main layout provides it (provide<ShellActions>) to the tab
// page it shows; outside that frame the lookup finds nothing and the buttons do nothing.

class QWidget;

namespace moxil {

// The window width from which the main layout shows the desktop layout (left column and right-hand panel).
inline constexpr int kDesktopLayoutMinWidth = 800;

class ShellActions {
public:
    virtual ~ShellActions() = default;
    // Opens the create sheet over the window of `context`.
    virtual void openCreateSheet(QWidget *context) = 0;
    // Opens the map in the right-hand panel.
    virtual void showMapInPanel() = 0;
};

} // namespace moxil
