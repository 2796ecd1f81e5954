#pragma once

// The reputation page's events as a list model: row 0 is the page's header (gauge and chart, a widget placed
// by the view), then one row per event, or one row saying there are none. The delegate paints an event: an
// arrow in a tinted circle, the type label with the chat name, the local time and the signed points.

#include <QAbstractListModel>
#include <QDateTime>
#include <QStyledItemDelegate>

#include <nlohmann/json_fwd.hpp>

namespace moxil {

class AppLocalizations;

struct ReputationEventRow {
    int points = 0;
    QString type;
    QString chatName;
    QString createdAt; // as sent
};

// The label of an event type; an unlisted type is shown as its own text.
QString reputationEventLabel(const QString &type, const AppLocalizations &texts);
// The row title: the label, and the chat name in straight double quotes when there is one.
QString reputationEventTitle(const ReputationEventRow &row, const AppLocalizations &texts);
// "HH:mm, dd.MM.yy" in local time; empty when the date is missing or unreadable.
QString reputationEventTime(const QString &createdAt);
// "+5 pts" when positive, else "-2 pts" or "0 pts" (in the interface language).
QString reputationEventPoints(int points, const AppLocalizations &texts);
QList<ReputationEventRow> reputationEventRows(const nlohmann::json &events);

class ReputationEventsModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { KindRole = Qt::UserRole + 1 };
    enum Kind { HeaderRow, EventRow, EmptyRow };

    explicit ReputationEventsModel(QObject *parent = nullptr);
    void setEvents(QList<ReputationEventRow> rows);
    const QList<ReputationEventRow> &events() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<ReputationEventRow> m_rows;
};

class ReputationEventDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    ReputationEventDelegate(const ReputationEventsModel *model, QWidget *header, QObject *parent);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    // The header row takes the header's new height when its contents change (a language switch, a loaded chart).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const ReputationEventsModel *m_model;
    QWidget *m_header;
};

} // namespace moxil
