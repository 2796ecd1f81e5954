/*
 * Exposes a copied list of notifications as flat list rows, one per notification in list order.
 * setNotifications resets the whole model, so views drop their indexes. at serves both data and
 * outside callers with a bounds-checked pointer.
 */
#include "presentation/pages/notifications/notification_list_model.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/pages/notifications/notification_rules.h"

namespace moxil {

NotificationListModel::NotificationListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void NotificationListModel::setNotifications(QList<AppNotification> notifications)
{
    beginResetModel();
    m_notifications = std::move(notifications);
    endResetModel();
}

const AppNotification *NotificationListModel::at(int row) const
{
    // Returns null for any row outside the list, including the -1 that rowOf gives for an unknown
    // id.
    return row >= 0 && row < m_notifications.size() ? &m_notifications.at(row) : nullptr;
}

int NotificationListModel::rowOf(std::int64_t id) const
{
    for (int row = 0; row < m_notifications.size(); ++row) {
        if (m_notifications.at(row).id == id)
            return row;
    }
    return -1;
}

int NotificationListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent has no children, which keeps the model flat.
    return parent.isValid() ? 0 : int(m_notifications.size());
}

QVariant NotificationListModel::data(const QModelIndex &index, int role) const
{
    const AppNotification *n = at(index.row());
    if (!n)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        // The text is localized on each call. The id under UserRole is the same value that rowOf
        // searches by.
        const AppLocalizations t = AppLocalizations::maybeOf().value_or(AppLocalizations());
        return notificationTitle(*n, t) + QLatin1Char('\n') + notificationBody(*n, t);
    }
    if (role == Qt::UserRole)
        return QVariant::fromValue<qint64>(n->id);
    return {};
}

} // namespace moxil
