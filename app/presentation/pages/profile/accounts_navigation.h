#pragma once

// Where the account, profile, wallet and notification pages send the user: on a window at least 800 pixels
// wide (measured at the moment of the tap) on top of the right-hand panel, else through the router.

#include <QString>

#include <optional>

class QWidget;

namespace moxil {

class AppRouter;

bool isWideAt(const QWidget *context);
AppRouter &routerFor(QWidget *context);
// Pushes `page` (owned) on top of the right-hand panel without waiting for its result.
void pushOnPanel(QWidget *page);

void openChatMapFrom(QWidget *context, const QString &chatId);
void openPointDetailsFrom(QWidget *context, const QString &pointId);
void openChatFrom(QWidget *context, const QString &chatId, const QString &name,
    const std::optional<QString> &messageId = std::nullopt);
void openChatInfoFrom(QWidget *context, const QString &chatId);
// The wallet route, in every window width (a push).
void openWalletRouteFrom(QWidget *context);

} // namespace moxil
