#include "presentation/shell/routes_chat_admin.h"

#include "core/di/provider.h"
#include "core/utils/background_task.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/page_navigation.h"
#include "presentation/navigation/right_panel_controller.h"
#include "presentation/navigation/route_inputs.h"
#include "presentation/pages/chat_admin/chat_bans_page.h"
#include "presentation/pages/chat_admin/chat_moderation_page.h"
#include "presentation/pages/chat_admin/chat_roles_page.h"
#include "presentation/pages/chat_create/chat_create_screen.h"

namespace moxil {

namespace {

} // namespace

QWidget *chatCreateRoutePage(const RouteMatch &, QWidget *parent)
{
    return new ChatCreateScreen(parent);
}

QWidget *chatBansRoutePage(const RouteMatch &match, QWidget *parent)
{
    return new ChatBansPage(match.pathParameter(QStringLiteral("chatId")), parent);
}

QWidget *chatRolesRoutePage(const RouteMatch &match, QWidget *parent)
{
    return new ChatRolesPage(match.pathParameter(QStringLiteral("chatId")), parent);
}

QWidget *chatModerationRoutePage(const RouteMatch &match, QWidget *parent)
{
    const ChatModerationInputs in = ChatModerationInputs::from(match);
    return new ChatModerationPage(in.chatId, in.actions, in.targetUsername, parent);
}

void openChatBans(QWidget *context, const QString &chatId)
{
    if (panelOnScreen(context)) {
        pushOnPanel(new ChatBansPage(chatId));
        return;
    }
    routerFor(context).pushNamed(QStringLiteral("chat-bans"), { { QStringLiteral("chatId"), chatId } });
}

void openChatRoles(QWidget *context, const QString &chatId)
{
    if (panelOnScreen(context)) {
        pushOnPanel(new ChatRolesPage(chatId));
        return;
    }
    routerFor(context).pushNamed(QStringLiteral("chat-roles"), { { QStringLiteral("chatId"), chatId } });
}

void openChatCreate(QWidget *context, bool wide)
{
    if (wide) {
        auto *page = new ChatCreateScreen();
        RightPanelController::instance()->replaceWith(page);
        return;
    }
    routerFor(context).goNamed(QStringLiteral("chat-create"));
}

} // namespace moxil
