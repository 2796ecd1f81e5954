#pragma once

// What the notifications page shows and opens for each kind of notification: the icon and its colour, the
// title and body texts, the date form, and the target a tap opens. Pure functions, tested as tables.

#include "domain/entities/app_notification.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>

class QFont;

namespace moxil {

class AppLocalizations;

struct NotificationLook {
    QString icon; // Material icon name
    QColor color;
};
NotificationLook notificationLook(NotificationType type);

QString notificationTitle(const AppNotification &notification, const AppLocalizations &texts);
// The body with the kind's arguments and their fallbacks ("chat", "Someone", empty texts, 0).
QString notificationBody(const AppNotification &notification, const AppLocalizations &texts);

// "HH:mm" within the same day of the month and under 24 hours; "dd.MM.yyyy" after more than 6 whole days;
// "dd.MM HH:mm" otherwise. Both times local.
QString notificationDate(const QDateTime &created, const QDateTime &now);

// What a tap opens.
struct NotificationTarget {
    enum class Kind { None, ChatMap, PointDetails, Wallet, ChatAtMessage, ChatInfo, AbsorbedChat };
    Kind kind = Kind::None;
    QString id; // chat id, point id or new chat id, as decimal text
    std::optional<QString> messageId; // ChatAtMessage only
};
// The target of a notification; None when the kind opens nothing or the id it needs is absent.
NotificationTarget notificationTarget(const AppNotification &notification);

// The "×" count pill of a reported message: shown for a count above 1.
bool showsReportCount(const AppNotification &notification);

// The lines a reported message's preview is drawn in: at most two at `width` in `font`, line breaks as spaces,
// the second cut with an ellipsis; each isolated in the direction of its own text, so that a Latin message
// quoted in an Arabic tile reads as it was written.
QStringList notificationPreviewLines(const QString &preview, const QFont &font, int width);

} // namespace moxil
