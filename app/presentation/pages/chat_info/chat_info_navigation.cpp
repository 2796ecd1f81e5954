/*
 * Helpers shared by the chat info pages: one process-wide change notifier, URL path encoding of
 * chat keys, and opening a named chat route through the router.
 */
#include "presentation/pages/chat_info/chat_info_navigation.h"

#include "presentation/navigation/app_router.h"
#include "presentation/navigation/page_navigation.h"

#include <QUrl>
#include <QWidget>

namespace moxil {

ChatInfoNotifier *ChatInfoNotifier::instance()
{
    // Built on the first call; every later caller gets this same object.
    static ChatInfoNotifier *notifier = new ChatInfoNotifier;
    return notifier;
}

QString chatPathSegment(const QString &key)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(key));
}

void openChatInfoRoute(QWidget *context, const QString &routeName, const QString &chatId, const QVariant &extra)
{
    openPage(context, { routerFor(context).namedLocation(routeName, { { QStringLiteral("chatId"), chatId } }), extra });
}

} // namespace moxil
