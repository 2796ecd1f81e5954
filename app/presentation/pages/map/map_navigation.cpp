#include "presentation/pages/map/map_navigation.h"

#include "core/di/provider.h"
#include "core/layout/right_panel_controller.h"
#include "core/navigation/app_router.h"
#include "presentation/pages/chat/chat_screen.h"
#include "presentation/pages/pending/pending_page.h"
#include "presentation/pages/point/point_details_screen.h"

#include <QUrl>
#include <QWidget>

namespace moxil {

namespace {

AppRouter &routerOf(QWidget *context)
{
    AppRouter *router = context ? lookup<AppRouter>(context) : nullptr;
    return router ? *router : appRouter();
}

QString encodeSegment(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The conversation and point screens of the panel; the conversation's is an interim page until it exists.
QWidget *chatPanelPage(const QString &chatKey, const QString &name)
{
    return ChatScreen::forPanel(chatKey, name);
}

QWidget *pointPanelPage(const QString &pointId)
{
    // The page sets its own page key "point-<id>".
    return new PointDetailsScreen(pointId);
}

} // namespace

bool isWideWindow(const QWidget *widget)
{
    return widget && widget->window()->width() >= kWideWindowWidth;
}

QString chatOpenKey(const Chat &chat)
{
    if (chat.username && !chat.username->isEmpty())
        return *chat.username;
    if (!chat.username && chat.address && !chat.address->isEmpty())
        return *chat.address;
    return QString::number(chat.id);
}

void openChatFromMap(QWidget *context, const Chat &chat)
{
    const QString key = chatOpenKey(chat);
    if (isWideWindow(context)) {
        // The list, search hits and the map all select a chat by its numeric id.
        RightPanelController::instance()->replaceWith(chatPanelPage(key, chat.name), QString::number(chat.id));
        return;
    }
    routerOf(context).go(QStringLiteral("/chats/") + encodeSegment(key), chat.name);
}

void openPointFromMap(QWidget *context, const Point &point)
{
    const QString id = QString::number(point.id);
    if (isWideWindow(context)) {
        RightPanelController::instance()->replaceWith(pointPanelPage(id), std::nullopt, id);
        return;
    }
    routerOf(context).go(QStringLiteral("/point/") + id);
}

} // namespace moxil
