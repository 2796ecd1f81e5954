#include "presentation/pages/map/map_navigation.h"

#include "presentation/navigation/page_navigation.h"
#include "presentation/navigation/right_panel_controller.h"
#include "presentation/navigation/right_panel_stack.h"
#include "presentation/pages/chat/chat_screen.h"
#include "presentation/pages/point/point_details_screen.h"

#include <QUrl>
#include <QWidget>

namespace moxil {

namespace {

QString encodeSegment(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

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
    if (panelOnScreen(context)) {
        // The list, search hits and the map all select a chat by its numeric id.
        RightPanelController::instance()->replaceWith(chatPanelPage(key, chat.name), QString::number(chat.id));
        return;
    }
    routerFor(context).go(QStringLiteral("/chats/") + encodeSegment(key), chat.name);
}

void openPointFromMap(QWidget *context, const Point &point)
{
    const QString id = QString::number(point.id);
    if (panelOnScreen(context)) {
        if (RightPanelStack::of(context)) {
            // Opened from a page of the panel (the map, a conversation): on top of it, with the way back to it.
            RightPanelController::instance()->replaceWith(nullptr, std::nullopt, id);
            pushOnPanel(pointPanelPage(id));
            return;
        }
        RightPanelController::instance()->replaceWith(pointPanelPage(id), std::nullopt, id);
        return;
    }
    routerFor(context).go(QStringLiteral("/point/") + id);
}

} // namespace moxil
