/*
 * Builds the chat creation and chat administration pages. The bans and roles pages take the chatId
 * path parameter as it stands, while the moderation page gets its chat, actions and target user
 * through ChatModerationInputs.
 */
#include "presentation/shell/routes_chat_admin.h"

#include "presentation/navigation/route_inputs.h"
#include "presentation/pages/chat_admin/chat_bans_page.h"
#include "presentation/pages/chat_admin/chat_moderation_page.h"
#include "presentation/pages/chat_admin/chat_roles_page.h"
#include "presentation/pages/chat_create/chat_create_screen.h"

namespace moxil {

// The match is not read; the route table marks this row kNoBackStep, so it is not gone back to
// once it opened what it made.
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

} // namespace moxil
