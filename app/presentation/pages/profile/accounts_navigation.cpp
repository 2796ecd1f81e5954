#include "presentation/pages/profile/accounts_navigation.h"

#include "presentation/navigation/app_router.h"
#include "presentation/pages/chat/chat_screen.h"
#include "presentation/pages/chat_info/chat_info_screen.h"
#include "presentation/pages/point/point_details_screen.h"
#include "presentation/pages/territory/chat_map_page.h"

#include <QWidget>

namespace moxil {

void openChatMapFrom(QWidget *context, const QString &chatId)
{
    if (panelOnScreen(context)) {
        pushOnPanel(new ChatMapPage(chatId));
        return;
    }
    routerFor(context).pushNamed(QStringLiteral("chat-map"), { { QStringLiteral("chatId"), chatId } });
}

void openPointDetailsFrom(QWidget *context, const QString &pointId)
{
    if (panelOnScreen(context)) {
        // The point's own screen in the panel, under the page key the panel knows points by.
        auto *page = new PointDetailsScreen(pointId);
        page->setProperty("pageKey", QStringLiteral("point-") + pointId);
        pushOnPanel(page);
        return;
    }
    routerFor(context).pushNamed(QStringLiteral("point-details"), { { QStringLiteral("pointId"), pointId } });
}

void openChatFrom(QWidget *context, const QString &chatId, const QString &name, const std::optional<QString> &messageId)
{
    if (panelOnScreen(context)) {
        ChatScreenArgs args;
        args.chatId = chatId;
        if (!name.isEmpty())
            args.name = name;
        args.messageId = messageId;
        pushOnPanel(new ChatScreen(args));
        return;
    }
    AppRouter::Parameters query;
    if (messageId)
        query.insert(QStringLiteral("messageId"), *messageId);
    routerFor(context).pushNamed(QStringLiteral("chat"), { { QStringLiteral("chatId"), chatId } }, query,
        name.isEmpty() ? QVariant() : QVariant(name));
}

void openChatInfoFrom(QWidget *context, const QString &chatId)
{
    if (panelOnScreen(context)) {
        pushOnPanel(new ChatInfoScreen(chatId));
        return;
    }
    routerFor(context).pushNamed(QStringLiteral("chat-info"), { { QStringLiteral("chatId"), chatId } });
}

void openWalletRouteFrom(QWidget *context)
{
    routerFor(context).pushNamed(QStringLiteral("wallet"));
}

} // namespace moxil
