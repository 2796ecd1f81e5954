#include "presentation/pages/chats/chats_navigation.h"

#include "core/di/provider.h"
#include "core/layout/right_panel_controller.h"
#include "core/navigation/app_router.h"
#include "core/utils/background_task.h"
#include "domain/entities/chat.h"
#include "domain/entities/point.h"
#include "presentation/pages/map/map_navigation.h"
#include "presentation/pages/pending/pending_page.h"

#include <QUrl>
#include <QVariantMap>
#include <QWidget>

namespace moxil {

namespace {

AppRouter &routerOf(QWidget *context)
{
    AppRouter *router = context ? lookup<AppRouter>(context) : nullptr;
    return router ? *router : appRouter();
}

} // namespace

void openChatById(QWidget *context, std::int64_t chatId, const QString &name)
{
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
    Point point;
    point.id = pointId;
    openPointFromMap(context, point);
}

void openPointHit(QWidget *context, std::int64_t pointId, double latitude, double longitude)
{
    if (isWideWindow(context)) {
        openPointById(context, pointId);
        return;
    }
    routerOf(context).go(QStringLiteral("/map"),
        QVariantMap { { QStringLiteral("lat"), latitude }, { QStringLiteral("lng"), longitude } });
}

void openUserProfile(QWidget *context, const QString &username)
{
    if (isWideWindow(context)) {
        auto *page = new PendingPage(QStringLiteral("UserProfilePage"), { { QStringLiteral("username"), username } });
        startDetached(
            [](QWidget *p) -> QCoro::Task<void> { co_await RightPanelController::instance()->pushOnTop(p); }(page),
            QStringLiteral("Opening a profile in the panel failed"));
        return;
    }
    routerOf(context).push(QStringLiteral("/users/") + QString::fromLatin1(QUrl::toPercentEncoding(username)));
}

} // namespace moxil
