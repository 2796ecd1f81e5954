#pragma once

// Where the account, profile, wallet and notification pages send the user, each through openPage (the wallet
// route through openRoute).

#include "presentation/navigation/page_navigation.h"

#include <QString>

#include <optional>

class QWidget;

namespace moxil {

void openChatMapFrom(QWidget *context, const QString &chatId);
void openPointDetailsFrom(QWidget *context, const QString &pointId);
void openChatFrom(QWidget *context, const QString &chatId, const QString &name,
    const std::optional<QString> &messageId = std::nullopt);
void openChatInfoFrom(QWidget *context, const QString &chatId);
// The wallet route over the whole window, in every window width (a push).
void openWalletRouteFrom(QWidget *context);

} // namespace moxil
