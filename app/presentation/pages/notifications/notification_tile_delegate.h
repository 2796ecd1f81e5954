#pragma once

// Paints one notification tile: the kind's icon in a tinted circle, the title (bold while unread) with the
// "×" count of a reported message, the body, the reported message's preview, the date, the unread dot, the
// moderator's three action chips of a reported message, and, under the mouse, the tile's quick actions (mark
// read while unread, delete), which stand in for the swipe of touch screens and lie over the end of the text
// column on a backdrop, as the swipe's pane does. The same geometry answers the page's hit tests, mirrored in
// right-to-left layouts; the quick actions answer only while they are drawn, so a click without hovering (a
// touch, a click right after the list scrolled) opens the tile instead.

#include "domain/entities/app_notification.h"

#include <QDateTime>
#include <QHash>
#include <QRect>
#include <QStringList>
#include <QStyledItemDelegate>

#include <array>
#include <functional>
#include <optional>
#include <utility>

namespace moxil {

class NotificationListModel;

struct NotificationTileLayout {
    QRect iconCircle;
    QRect title;
    QRect pill; // empty unless the count pill shows
    QRect body;
    QRect preview; // empty unless the reported message's preview shows
    QRect date;
    QRect dot; // empty for a read notification
    std::array<QRect, 3> chips; // delete, delete and ban, ignore; empty unless a reported message
    QRect readButton; // empty for a read notification
    QRect deleteButton;
    int height = 0;
};

enum class NotificationHit { None, Tile, MarkRead, Delete, ReportDelete, ReportDeleteAndBan, ReportIgnore };

class NotificationTileDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    NotificationTileDelegate(const NotificationListModel *model, QWidget *view);

    // The clock the dates are measured against (tests fix it).
    void setNow(std::function<QDateTime()> now) { m_now = std::move(now); }

    NotificationTileLayout layoutFor(
        const AppNotification &notification, const QRect &rect, Qt::LayoutDirection direction) const;
    // `quickActionsShown`: the tile's hover buttons are on screen; where they are not drawn they do not act.
    NotificationHit hitTest(const AppNotification &notification, const QRect &rect, Qt::LayoutDirection direction,
        const QPoint &position, bool quickActionsShown = false) const;
    // Whether the last painting of the notification drew its hover buttons (it was under the mouse).
    bool quickActionsShown(std::int64_t notificationId) const { return m_quickActionsDrawnFor == notificationId; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // How many tiles were laid out; measuring and painting a tile again at the same width lays out nothing.
    int measureCount() const { return m_measureCount; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A tile laid out at one width and direction, at the origin, with the texts it shows.
    struct Measured {
        int width = 0;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        NotificationTileLayout layout;
        QString title;
        QString body;
        QStringList previewLines;
    };
    // The tile's layout and texts, kept per notification until the list's notifications, the tile's width or
    // direction, or the view's language, font, style or theme change.
    Measured measured(const AppNotification &notification, int width, Qt::LayoutDirection direction) const;
    Measured measure(const AppNotification &notification, int width, Qt::LayoutDirection direction) const;
    void forgetMeasures() { m_measures.clear(); }

    const NotificationListModel *m_model;
    QWidget *m_view;
    std::function<QDateTime()> m_now;
    mutable std::optional<std::int64_t> m_quickActionsDrawnFor; // painting is const; what it drew is noted here
    // By notification id and width (the sign marks right to left): the size hint and painting may ask at two.
    mutable QHash<std::pair<std::int64_t, int>, Measured> m_measures;
    mutable int m_measureCount = 0;
};

} // namespace moxil
