#pragma once

// The home page of the chats section (the "/chats" tab): the app bar (title, on wide windows the create and
// map buttons, the wallet badge), the chats tab with the universal search, and, once the user owns or has
// favourited points, a tab bar with a second tab listing those points. On narrow windows a floating button
// opens the start of a direct chat.
//
// The page reads the ChatsListBloc provided above it by the route (or makes its own from the registry). It
// loads the points when first shown and again whenever a point was created (triggerPointsRefresh) or the
// favourites changed; a chat created elsewhere (ChatsListBloc::triggerRefresh) makes it synchronise. Failed
// point requests leave the points and tabs as they were.

#include "domain/entities/point.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>

class QStackedWidget;
class QTabBar;

namespace moxil {

class ChatsListBloc;
class ChatsTab;
class FloatingActionButton;
class PageAppBar;
class PointsTab;
class UniversalSearchController;

class ChatsListPage : public QWidget {
    Q_OBJECT

public:
    // `search` may be null (the registry's client and cache are searched).
    explicit ChatsListPage(
        QWidget *parent = nullptr, ChatsListBloc *bloc = nullptr, UniversalSearchController *search = nullptr);
    ~ChatsListPage() override;

    // Asks an open chats list page to reload its points (after a point was created elsewhere).
    static void triggerPointsRefresh();

    ChatsListBloc *bloc() const { return m_bloc; }
    ChatsTab *chatsTab() const { return m_chatsTab; }
    PointsTab *pointsTab() const { return m_pointsTab; }
    QTabBar *tabBar() const { return m_tabBar; }
    bool hasTabs() const;
    const QList<Point> &ownPoints() const { return m_own; }
    const QList<Point> &favoritePoints() const { return m_favorites; }
    FloatingActionButton *newDirectButton() const { return m_fab; }
    // Loads both point lists again; completes when the answer is applied (or dropped).
    QCoro::Task<void> loadPoints();

signals:
    void pointsLoaded();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void applyPoints(QList<Point> own, QList<Point> favorites);
    void placeFab();

    ChatsListBloc *m_bloc = nullptr;
    std::shared_ptr<ChatsListBloc> m_ownBloc;
    PageAppBar *m_appBar;
    QTabBar *m_tabBar;
    QStackedWidget *m_tabs;
    ChatsTab *m_chatsTab;
    PointsTab *m_pointsTab;
    FloatingActionButton *m_fab;
    QList<Point> m_own;
    QList<Point> m_favorites;
    std::uint64_t m_pointsGeneration = 0;
    bool m_started = false;
};

} // namespace moxil
