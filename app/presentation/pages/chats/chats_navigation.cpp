/*
 * Turns a chosen chat, point or person into a navigation call. Chats and points picked by id go
 * through the map's openers with an entity that carries only the id (and, for a chat, its name).
 * Listed points and search hits build a PageRequest for "/point/<id>" with different routed
 * settings. Profiles go through the user profile page opener.
 */
#include "presentation/pages/chats/chats_navigation.h"

#include "domain/entities/chat.h"
#include "domain/entities/point.h"
#include "presentation/navigation/page_navigation.h"
#include "presentation/pages/map/map_navigation.h"
#include "presentation/pages/user_profile/user_profile_page.h"

#include <QVariantMap>
#include <QWidget>

namespace moxil {

void openChatById(QWidget *context, std::int64_t chatId, const QString &name)
{
    // Id 0 returns before any entity is built, so no chat is opened for it.
    if (chatId == 0)
        return;
    // A chat without username and address is opened by its id: the map's opener does exactly that.
    Chat chat;
    chat.id = chatId;
    chat.name = name;
    openChatFromMap(context, chat);
}

void openPointById(QWidget *context, std::int64_t pointId)
{
    // Only the id is set; every other field of the point keeps its default when openPointFromMap
    // receives it.
    Point point;
    point.id = pointId;
    openPointFromMap(context, point);
}

void openListedPoint(QWidget *context, std::int64_t pointId)
{
    PageRequest request { QStringLiteral("/point/") + QString::number(pointId), {}, PageRequest::Mode::go };
    // The request's own mode stays go; only the routed case switches to push, which is what lets
    // Back return to the chats tab as the user left it.
    request.routedMode = PageRequest::Mode::push;
    openPage(context, request);
}

void openPointHit(QWidget *context, std::int64_t pointId, double latitude, double longitude)
{
    PageRequest request { QStringLiteral("/point/") + QString::number(pointId), {}, PageRequest::Mode::go };
    request.routedLocation = QStringLiteral("/map");
    // The hit's coordinates travel as the routed extra under "lat" and "lng", with "/map" as the
    // routed location, so the router's map can centre on the point.
    request.routedExtra = QVariantMap { { QStringLiteral("lat"), latitude }, { QStringLiteral("lng"), longitude } };
    openPage(context, request);
}

void openUserProfile(QWidget *context, const QString &username, std::int64_t userId)
{
    UserProfileInputs inputs;
    inputs.username = username;
    // A zero id leaves userId unset, so only the username is passed on.
    if (userId != 0)
        inputs.userId = userId;
    openUserProfilePage(context, inputs);
}

} // namespace moxil
