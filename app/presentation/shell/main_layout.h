#pragma once

// The frame of the four main tabs, built by the router's shell around the current tab page. At 800 logical
// pixels or more it is the desktop layout (a 400-pixel left column with the tab page and a three-item
// navigation bar, a divider, and the right-hand panel with its own page stack); below 800 the narrow layout
// (the tab page over a four-item bottom navigation bar, with the optional floating create button).
//
// The choice is made again on every resize. The panel exists only while the desktop layout is shown: when
// the window narrows it is discarded with its pages, and when it widens again it starts afresh with the
// placeholder. There is one panel in the process: a desktop layout built to replace another (the router
// builds a new frame for every tab) takes the panel over with its pages, as long as the old frame still
// exists when the new one is placed. The desktop layout has no map tab: shown for the map tab (a window
// widened from it), it opens the map in the panel and goes to the chats tab; narrowed while the panel still
// holds that map, the window goes back to the map tab. The bars carry the unread count of the NotificationBloc
// provided above the layout.

#include "presentation/navigation/shell_actions.h"

#include <QPointer>
#include <QWidget>

class QFrame;
class QHBoxLayout;

namespace moxil {

class BottomNavBar;
class DesktopNavBar;
class EmailVerificationBanner;
class NotificationBloc;
class RightPanelStack;

class MainLayout : public QWidget {
    Q_OBJECT

public:
    // The width from which the desktop layout is used.
    static constexpr int kDesktopMinWidth = 800;
    // The width of the desktop layout's left column.
    static constexpr int kLeftColumnWidth = 400;

    // selectedIndex: 0 chats, 1 map, 2 notifications, 3 profile. The layout takes ownership of `child` and
    // `floatingActionButton` (which may be null).
    MainLayout(QWidget *child, int selectedIndex, QWidget *floatingActionButton, QWidget *parent = nullptr);
    ~MainLayout() override;

    bool isDesktopLayout() const;
    int selectedIndex() const;

    QWidget *child() const { return m_child; }
    // The unread count the bars show: that of NotificationLoaded, 0 in any other state or without a holder.
    qint64 unreadCount() const { return m_unreadCount; }

    BottomNavBar *bottomNavBar() const { return m_bottomBar; }
    DesktopNavBar *desktopNavBar() const { return m_desktopBar; }
    // The right-hand panel, or nullptr on the narrow layout (or after another layout took the panel over).
    RightPanelStack *rightPanel() const;

    // In either layout, what the narrow layout needs: every width below kDesktopMinWidth shows the narrow
    // layout, so a window that takes its minimum from its content is never held at the desktop layout's
    // minimum (the left column and the panel) when it is narrowed in one step.
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static constexpr int kMapTab = 1;

    void applyLayout(bool desktop);
    // The map tab on the desktop layout: the map goes to the panel and the column to the chats tab.
    void moveMapToPanel();
    // The narrow layout, having discarded the map the map tab had put on the panel: back to the map tab.
    void returnToMapTab();
    bool ownsPanel() const;
    void placeFloatingButton();
    void followHolders();
    void setUnreadCount(qint64 count);

    QWidget *m_child;
    QPointer<QWidget> m_fab;
    int m_selectedIndex;
    qint64 m_unreadCount = 0;
    bool m_desktop = false;
    bool m_sized = false;

    QHBoxLayout *m_row;
    QWidget *m_leftColumn;
    EmailVerificationBanner *m_banner;
    BottomNavBar *m_bottomBar;
    DesktopNavBar *m_desktopBar;
    QFrame *m_divider;
    QPointer<RightPanelStack> m_panel;
    QPointer<NotificationBloc> m_notificationBloc;
};

} // namespace moxil
