/*
 * Turns a point's links into page requests for the shared navigation: the point's chat route, the
 * map with a tag filter, and leaving the details page through closePointPage with the reason
 * "deleted".
 */
#include "presentation/pages/point/point_navigation.h"

#include "domain/entities/chat.h"
#include "domain/entities/point.h"
#include "presentation/navigation/page_navigation.h"
#include "presentation/pages/map/map_navigation.h"
#include "presentation/pages/point/pushed_page.h"

#include <QUrl>
#include <QWidget>

namespace moxil {

void openPointChat(QWidget *context, const Point &point)
{
    const QString username = point.chatUsername.value_or(QString());
    // A non-empty username is the route key, else the numeric chat id. Percent-encoding keeps a
    // "/" from splitting the path. For example, chatId 42 with no username gives "/chats/42".
    const QString key = username.isEmpty() ? QString::number(point.chatId) : username;
    const QVariant extra = point.chatName ? QVariant(*point.chatName) : QVariant();
    openPage(context,
        { QStringLiteral("/chats/") + QString::fromLatin1(QUrl::toPercentEncoding(key)), extra, PageRequest::Mode::go,
            QString::number(point.chatId) });
}

void openMapWithTag(QWidget *context, const QString &tag)
{
    QVariantMap extra;
    extra.insert(QStringLiteral("tag"), tag);
    openPage(context, { QStringLiteral("/map"), extra, PageRequest::Mode::go });
}

void leavePointDetails(QWidget *page)
{
    closePointPage(page, QStringLiteral("deleted"));
}

} // namespace moxil
