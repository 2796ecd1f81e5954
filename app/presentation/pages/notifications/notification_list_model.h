#pragma once

// The notifications of the app-wide holder as a list model for the painted tiles. Rows are the held list in
// its order; the model is replaced as a whole on each state of the holder.

#include "domain/entities/app_notification.h"

#include <QAbstractListModel>
#include <QList>

namespace moxil {

class NotificationListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit NotificationListModel(QObject *parent = nullptr);

    void setNotifications(QList<AppNotification> notifications);
    const AppNotification *at(int row) const;
    int rowOf(std::int64_t id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<AppNotification> m_notifications;
};

} // namespace moxil
