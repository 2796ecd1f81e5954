#pragma once

// The frame of the four main tabs, built by the router's shell around the current tab page. At 800 logical
// pixels or more it is the desktop layout (a 400-pixel left column with the tab page and a three-item
// navigation bar, a divider, and the right-hand panel with its own page stack); below 800 the narrow layout
// (the tab page over a four-item bottom navigation bar, with the optional floating create button).

#include <QWidget>

namespace moxil {

class MainLayout : public QWidget {
    Q_OBJECT

public:
    // selectedIndex: 0 chats, 1 map, 2 notifications, 3 profile. The layout takes ownership of `child` and
    // `floatingActionButton` (which may be null).
    MainLayout(QWidget *child, int selectedIndex, QWidget *floatingActionButton, QWidget *parent = nullptr);
    ~MainLayout() override;

    bool isDesktopLayout() const;
    int selectedIndex() const;
};

} // namespace moxil
