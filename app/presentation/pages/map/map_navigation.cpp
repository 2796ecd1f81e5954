/*
 * Turns a chat or a point tapped on the map into a go request for openPage, with the chat's key
 * percent-encoded into the path.
 */
#include "presentation/pages/map/map_navigation.h"

#include "presentation/navigation/page_navigation.h"

#include <QUrl>
#include <QWidget>

namespace moxil {

namespace {

QString encodeSegment(const QString &text)
{
    // Reserved characters are escaped, so a key containing "/" stays one path segment; the encoded
    // bytes are ASCII, so fromLatin1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

QString chatOpenKey(const Chat &chat)
{
    if (chat.username && !chat.username->isEmpty())
        return *chat.username;
    // The address counts only when the username is absent: a present but empty username skips the
    // address and falls through to the numeric id.
    if (!chat.username && chat.address && !chat.address->isEmpty())
        return *chat.address;
    return QString::number(chat.id);
}

void openChatFromMap(QWidget *context, const Chat &chat)
{
    // The list, search hits and the map all select a chat by its numeric id.
    openPage(context,
        { QStringLiteral("/chats/") + encodeSegment(chatOpenKey(chat)), chat.name, PageRequest::Mode::go,
            QString::number(chat.id) });
}

void openPointFromMap(QWidget *context, const Point &point)
{
    openPage(context, { QStringLiteral("/point/") + QString::number(point.id), {}, PageRequest::Mode::go });
}

} // namespace moxil
