#pragma once

// The second tab of the chats list: the user's own points and the favourites, each with its pin, name,
// description and tags; a favourite carries a bookmark. On a wide window the entry of the point open in the
// right-hand panel is highlighted. Clicking an entry opens the point.

#include "domain/entities/point.h"

#include <QList>
#include <QWidget>

class QLabel;
class QListView;
class QStackedWidget;

namespace moxil {

class PointsTabModel;
class PointEntryDelegate;

class PointsTab : public QWidget {
    Q_OBJECT

public:
    explicit PointsTab(QWidget *parent = nullptr);

    void setPoints(const QList<Point> &own, const QList<Point> &favoritesNotOwned);
    QListView *listView() const { return m_list; }
    PointsTabModel *model() const { return m_model; }
    bool showsEmptyText() const;
    void openRow(int row);

protected:
    void changeEvent(QEvent *event) override;

private:
    QStackedWidget *m_stack;
    QLabel *m_empty;
    QListView *m_list;
    PointsTabModel *m_model;
    PointEntryDelegate *m_delegate;
};

} // namespace moxil
