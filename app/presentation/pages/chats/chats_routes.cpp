/*
 * Builds the chats section's pages for the route table and supplies a registry-made ChatsListBloc
 * whose lifetime is tied to a host widget. provideChatsListBloc hands the shared pointer to a
 * private owner object parented to the host, provides the raw pointer on the host and starts
 * loading. When the host deletes its children, the owner closes the bloc and drops its reference.
 */
#include "presentation/pages/chats/chats_routes.h"

#include "core/di/provider.h"
#include "core/di/service_locator.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/chats/chats_list_bloc.h"
#include "presentation/pages/chats/chats_list_page.h"
#include "presentation/pages/direct/start_direct_chat_page.h"
#include "presentation/pages/invite/invite_page.h"

#include <QWidget>

#include <memory>

namespace moxil {

namespace {

// Keeps the holder alive as long as the host and closes it on the way out.
class ChatsListBlocOwner : public QObject {
public:
    ChatsListBlocOwner(std::shared_ptr<ChatsListBloc> bloc, QObject *parent)
        : QObject(parent)
        , m_bloc(std::move(bloc))
    {
    }
    // Runs when the host deletes this child, so the bloc is closed exactly when its host goes
    // away.
    ~ChatsListBlocOwner() override { m_bloc->close(); }

private:
    std::shared_ptr<ChatsListBloc> m_bloc;
};

} // namespace

ChatsListBloc *provideChatsListBloc(QWidget *host)
{
    // Without a host or a registration, nothing is created and nullptr is returned.
    if (!host || !sl.isRegistered<ChatsListBloc>())
        return nullptr;
    std::shared_ptr<ChatsListBloc> bloc = sl.get<ChatsListBloc>();
    ChatsListBloc *raw = bloc.get();
    // The owner holds the only reference kept here, so raw stays valid for as long as the host
    // lives.
    new ChatsListBlocOwner(std::move(bloc), host);
    provide<ChatsListBloc>(host, raw);
    // Loading is requested only after the bloc is provided on the host, so widgets below the host
    // find the same instance that loads.
    raw->add(LoadChatsEvent {});
    return raw;
}

QWidget *buildChatsListPage(const RouteMatch &, QWidget *parent)
{
    return new ChatsListPage(parent);
}

QWidget *buildInvitePage(const RouteMatch &match, QWidget *parent)
{
    const QString chatId = match.pathParameter(QStringLiteral("chatId"));
    // A QString extra carries the chat's name. Any other extra falls to withCachedName with the
    // localized fallback name, built from default localizations when none are available.
    if (match.extra.typeId() == QMetaType::QString)
        return new InvitePage(chatId, match.extra.toString(), parent);
    return InvitePage::withCachedName(
        chatId, AppLocalizations::maybeOf().value_or(AppLocalizations()).chatFallbackName(), parent);
}

QWidget *buildStartDirectChatPage(const RouteMatch &, QWidget *parent)
{
    return new StartDirectChatPage(parent);
}

} // namespace moxil
