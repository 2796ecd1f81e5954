#pragma once

// The navigation bars of the main layout: the four-item bottom bar of the narrow layout and the three-item
// bar under the left column of the desktop layout (no map item: the map opens in the right-hand panel). Both
// carry the unread badge on the bell. Selecting an item asks for its route by name.

#include <QAbstractButton>
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace moxil {

// The badge text for an unread count: none at 0 or less, the count up to 99, "99+" above.
QString unreadBadgeText(qint64 count);

class NavigationBarItem : public QAbstractButton {
    Q_OBJECT

public:
    // How the label is set under the icon: on one line in the bar's label size; else, one size smaller at a
    // time down to the smallest legible size, on one line and then on two (at a space, at a soft hyphen the
    // translation marks, shown as a hyphen, or between the characters of a script without spaces); only a
    // text that fits none of these is cut with "…".
    struct Label {
        QFont font;
        QStringList lines;
        bool elided = false;
        QRect rect; // where the lines are drawn, in the item's coordinates
        int pitch = 0; // from one line's top to the next
    };

    NavigationBarItem(
        const QString &iconName, const QString &selectedIconName, const QString &label, QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QString badgeText() const { return m_badgeText; }
    void setBadgeText(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The label as it is drawn at the item's current width.
    Label shownLabel() const;
    // The label's text as read on one line: the translation's soft hyphens left out.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont(int pixelSize) const;

    QString m_iconName;
    QString m_selectedIconName;
    bool m_selected = false;
    QString m_badgeText;
};

class NavigationBar : public QWidget {
    Q_OBJECT

public:
    struct Destination {
        QString objectName;
        QString iconName;
        QString selectedIconName;
        // Read again on every language change.
        QString (*label)();
        QString routeName;
        bool showsUnreadBadge = false;
    };

    explicit NavigationBar(const QList<Destination> &destinations, QWidget *parent = nullptr);

    int highlightedItem() const { return m_highlighted; }
    qint64 unreadCount() const { return m_unreadCount; }
    void setUnreadCount(qint64 count);
    NavigationBarItem *item(int index) const { return m_items.value(index); }
    int count() const { return m_items.size(); }

signals:
    // An item was chosen; the main layout goes to the route of this name.
    void destinationSelected(const QString &routeName);

protected:
    void setHighlightedItem(int index);
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Destination> m_destinations;
    QList<NavigationBarItem *> m_items;
    int m_highlighted = -1;
    qint64 m_unreadCount = 0;
};

// The narrow layout's bar: chats, map, notifications, profile.
class BottomNavBar : public NavigationBar {
    Q_OBJECT

public:
    explicit BottomNavBar(int selectedIndex, QWidget *parent = nullptr);
};

// The desktop layout's bar: chats, notifications, profile.
class DesktopNavBar : public NavigationBar {
    Q_OBJECT

public:
    explicit DesktopNavBar(int selectedIndex, QWidget *parent = nullptr);

    int selectedIndex() const { return m_selectedIndex; }
    // The item highlighted for the frame's tab: the map tab has no item and highlights chats.
    int _desktopIndex() const;
    static int desktopIndexFor(int selectedIndex);

private:
    int m_selectedIndex;
};

} // namespace moxil
