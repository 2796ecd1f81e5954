/*
 * Drives chat creation. ConfirmSquareEvent checks the wallet against the fixed price and only
 * reports a problem. CreateChatEvent runs the use case, stores the new chat in the local cache and
 * ends in either a success or a classified error state. m_creating is set in add before the
 * coroutine starts and cleared at its end, which turns repeated create presses into no-ops. The
 * select and update-details events are accepted but do nothing here.
 */
#include "presentation/bloc/chat_create/chat_creation_bloc.h"
#include "presentation/bloc/overloaded.h"

#include "core/utils/paid_action_errors.h"
#include "data/local/local_database.h"
#include "domain/repositories/wallet_repository.h"
#include "domain/usecases/create_chat_usecase.h"
#include "presentation/bloc/chat_admin/failure_text.h"

#include <QDebug>
#include <QPointer>

namespace moxil {

ChatCreationError classifyCreationFailure(const QString &text)
{
    using Kind = ChatCreationError::Kind;
    // The order decides texts that fit several tests: a shortage text that also says "already
    // occupied" is reported as insufficientFunds.
    if (isInsufficientFundsError(text))
        return { Kind::insufficientFunds, text };
    if (isEmailNotVerifiedError(text))
        return { Kind::emailNotVerified, text };
    if (text.contains(QLatin1String("already occupied")))
        return { Kind::locationTaken, text };
    return { Kind::other, text };
}

ChatCreationBloc::ChatCreationBloc(std::shared_ptr<CreateChatUsecase> createChat,
    std::shared_ptr<WalletRepository> wallet, LocalDatabase *cache, QObject *parent)
    : Bloc(ChatCreationInitial {}, parent)
    , m_createChat(std::move(createChat))
    , m_wallet(std::move(wallet))
    , m_cache(cache)
{
}

void ChatCreationBloc::add(Event event)
{
    if (isClosed())
        return;
    std::visit(Overloaded {
                   [](const chatcreation::SelectSquareEvent &) {},
                   [this](const chatcreation::ConfirmSquareEvent &) { run(_onConfirmSquare()); },
                   [](const chatcreation::UpdateChatDetailsEvent &) {},
                   [this](chatcreation::CreateChatEvent &e) {
                       if (m_creating)
                           return; // one creation at a time: a second press must not pay again
                       m_creating = true;
                       run(_onCreateChat(std::move(e)));
                   },
               },
        event);
}

QCoro::Task<void> ChatCreationBloc::_onCreateChat(chatcreation::CreateChatEvent event)
{
    QPointer<ChatCreationBloc> alive(this);
    // The cache is held through a QPointer copy, so a database destroyed during the request is
    // skipped instead of used.
    QPointer<LocalDatabase> cache = m_cache;
    emitState(ChatCreationLoading {});
    // outcome starts as ChatCreationInitial, the variant's first alternative, and is replaced
    // below by the error or by the success.
    ChatCreationState outcome;
    std::optional<Chat> created;
    try {
        created = co_await m_createChat->execute(
            event.name, event.color, event.icon, event.location.latitude, event.location.longitude);
    } catch (const std::exception &error) {
        outcome = classifyCreationFailure(failureText(error));
    }
    if (created) {
        // Nothing else tells the cache about the new chat until the next synchronisation.
        try {
            if (cache)
                co_await cache->upsertChat(*created);
        } catch (const std::exception &error) {
            // A caching failure is only logged; the chat exists on the backend, so success is
            // still reported.
            qWarning() << "ChatCreationBloc: caching the created chat failed:" << error.what();
        }
        outcome = ChatCreationSuccess { std::move(*created) };
    }
    // If the bloc was destroyed during the request, nothing is touched, m_creating included.
    if (!alive)
        co_return;
    m_creating = false;
    emitState(std::move(outcome));
}

QCoro::Task<void> ChatCreationBloc::_onConfirmSquare()
{
    QPointer<ChatCreationBloc> alive(this);
    std::optional<ChatCreationError> error;
    try {
        const Wallet wallet = co_await m_wallet->getUserWallet();
        // A balance equal to the price passes: a balance of 1 at price 1 emits nothing.
        if (wallet.balance < price)
            error = ChatCreationError { ChatCreationError::Kind::balanceTooLow, QString() };
    } catch (const std::exception &failure) {
        error = ChatCreationError { ChatCreationError::Kind::walletCheckFailed, failureText(failure) };
    }
    // A passing check emits no state, so the page keeps whatever state it had before.
    if (alive && error)
        emitState(*error);
}

} // namespace moxil
