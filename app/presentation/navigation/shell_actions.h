#pragma once

// What a tab page's app bar asks of the frame around it without naming the pages the frame knows: the create
// sheet, the map in the right-hand panel, and which of its two layouts it shows. The main layout provides it
// (provide<ShellActions>) to the tab page it shows; outside that frame the lookup finds nothing and the buttons do
// nothing.

class QWidget;

namespace moxil {

class ShellActions {
public:
    virtual ~ShellActions() = default;
    // Opens the create sheet over the window of `context`.
    virtual void openCreateSheet(QWidget *context) = 0;
    // Opens the map in the right-hand panel.
    virtual void showMapInPanel() = 0;
    // Whether the frame that shows `context` is in its desktop layout (left column and right-hand panel).
    virtual bool isDesktopLayout(const QWidget *context) const = 0;
};

// True while `context` is shown in the main layout's desktop layout (in its left column or its panel): what
// a view that differs between the layouts asks (a row's highlight, an action only the desktop offers).
bool inDesktopLayout(const QWidget *context);

} // namespace moxil
