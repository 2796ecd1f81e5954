#include "presentation/pages/point/point_navigation.h"

#include "domain/entities/chat.h"
#include "domain/entities/point.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/page_navigation.h"
#include "presentation/navigation/right_panel_controller.h"
#include "presentation/navigation/right_panel_stack.h"
#include "presentation/pages/map/map_navigation.h"
#include "presentation/pages/map/panel_map_page.h"
#include "presentation/pages/point/pushed_page.h"

#include <QUrl>
#include <QWidget>

namespace moxil {

void openPointChat(QWidget *context, const Point &point)
{
    const QString username = point.chatUsername.value_or(QString());
    if (panelOnScreen(context) && !username.isEmpty()) {
        Chat chat;
        chat.id = point.chatId;
        chat.name = point.chatName.value_or(QString());
        chat.username = username;
        openChatFromMap(context, chat);
        return;
    }
    const QString key = username.isEmpty() ? QString::number(point.chatId) : username;
    const QVariant extra = point.chatName ? QVariant(*point.chatName) : QVariant();
    routerFor(context).go(QStringLiteral("/chats/") + QString::fromLatin1(QUrl::toPercentEncoding(key)), extra);
}

void openMapWithTag(QWidget *context, const QString &tag)
{
    if (panelOnScreen(context)) {
        showMapInPanel(tag);
        return;
    }
    QVariantMap extra;
    extra.insert(QStringLiteral("tag"), tag);
    routerFor(context).go(QStringLiteral("/map"), extra);
}

void leavePointDetails(QWidget *page)
{
    if (closePointPage(page, QStringLiteral("deleted")))
        return;
    if (RightPanelStack::of(page)) {
        if (!closeRightPanelPage(page))
            RightPanelController::instance()->clearPanel();
        return;
    }
    AppRouter &router = routerFor(page);
    if (router.canGoBack())
        router.goBack();
}

} // namespace moxil
