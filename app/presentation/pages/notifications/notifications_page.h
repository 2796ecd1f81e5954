#pragma once

// The notifications tab ("/notifications"): the list of the app-wide NotificationBloc as painted tiles, "Read
// all" and "Delete all" above it, and a refresh button in the app bar. A click on a tile marks it read and
// opens what it is about; the tile's hover buttons and its context menu mark it read or delete it (the desktop
// form of the swipe actions). A reported message's tile carries the moderator's three actions; while one of
// them is being sent for a report, further presses on that report's chips send nothing.
//
// Object names: "notificationsPage", "notificationsRefresh", "notificationsSpinner", "notificationsError",
// "notificationsRetry", "notificationsMarkAllRead", "notificationsDeleteAll", "notificationsEmpty",
// "notificationsList".

#include "domain/entities/app_notification.h"
#include "presentation/pages/notifications/notification_tile_delegate.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QWidget>

class QListView;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace moxil {

class NotificationBloc;
class NotificationListModel;

enum class ReportAction { ignore, delete_, deleteAndBan };

class NotificationsPage : public QWidget {
    Q_OBJECT

public:
    explicit NotificationsPage(QWidget *parent = nullptr);
    ~NotificationsPage() override;

    QListView *listView() const { return m_list; }
    NotificationListModel *model() const { return m_model; }
    NotificationTileDelegate *delegate() const { return m_delegate; }
    // The rectangle of a row in the list's viewport (tests click inside it).
    QRect tileRect(int row) const;
    // What a click at `position` (viewport coordinates) on `row` does, then does it. The hover buttons act only
    // while they are drawn.
    void clickTile(int row, const QPoint &position);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    void runHit(const AppNotification &notification, NotificationHit hit);
    void showContextMenu(int row, const QPoint &globalPosition);
    void _handleTap(const AppNotification &notification);
    QCoro::Task<void> _handleReportAction(AppNotification notification, ReportAction action);
    void _confirmDeleteAll();

    QPointer<NotificationBloc> m_bloc;
    bool m_started = false;
    QSet<std::int64_t> m_settling; // notifications whose report is being settled
    QStackedWidget *m_body = nullptr;
    QWidget *m_errorBox = nullptr;
    QVBoxLayout *m_errorHost = nullptr;
    QWidget *m_actionsRow = nullptr;
    QPushButton *m_markAll = nullptr;
    QPushButton *m_deleteAll = nullptr;
    QStackedWidget *m_listArea = nullptr;
    QListView *m_list = nullptr;
    NotificationListModel *m_model = nullptr;
    NotificationTileDelegate *m_delegate = nullptr;
};

} // namespace moxil
