#pragma once

// The state holder of the chat creation page: creates a chat through CreateChatUsecase and reports the
// outcome. A creation that is still running makes every further CreateChatEvent a no-op, so a chat is never
// paid for twice. A failure is classified once, by the shared shortage and e-mail tests over the backend's
// text; the page turns the kind into words and dialogs.

#include "domain/entities/chat.h"
#include "domain/entities/geo_point.h"
#include "presentation/bloc/bloc.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

namespace moxil {

class CreateChatUsecase;
class LocalDatabase;
class WalletRepository;

namespace chatcreation {
struct SelectSquareEvent { };
struct ConfirmSquareEvent { };
struct UpdateChatDetailsEvent { };
struct CreateChatEvent {
    GeoPoint location;
    QString name;
    std::optional<QString> description; // never sent: a chat on the map starts without one
    QString color;
    std::int64_t type = 0;
    QString icon;
};
} // namespace chatcreation

using ChatCreationEvent = std::variant<chatcreation::SelectSquareEvent, chatcreation::ConfirmSquareEvent,
    chatcreation::UpdateChatDetailsEvent, chatcreation::CreateChatEvent>;

struct ChatCreationInitial { };
struct ChatCreationLoading { };
struct ChatCreationSuccess {
    Chat chat;
};
struct ChatCreationError {
    enum class Kind {
        insufficientFunds, // the shared shortage test holds
        emailNotVerified, // the shared e-mail test holds
        locationTaken, // "already occupied"
        balanceTooLow, // the wallet holds less than the price
        walletCheckFailed, // the wallet could not be read; `detail` says why
        other, // `detail` is the failure's text
    };
    Kind kind = Kind::other;
    QString detail;
};
using ChatCreationState
    = std::variant<ChatCreationInitial, ChatCreationLoading, ChatCreationSuccess, ChatCreationError>;

// How a failure's text is classified (the shortage test first, then the e-mail test, then a taken square).
ChatCreationError classifyCreationFailure(const QString &text);

class ChatCreationBloc : public Bloc<ChatCreationState> {
    Q_OBJECT

public:
    using Event = ChatCreationEvent;
    static constexpr std::int64_t price = 1; // Tolvens

    // A created chat goes into `cache` (when given) before success is reported, so every chats list shows it
    // at once; the app-wide wallet is loaded again for the price paid.
    ChatCreationBloc(std::shared_ptr<CreateChatUsecase> createChat, std::shared_ptr<WalletRepository> wallet,
        LocalDatabase *cache = nullptr, QObject *parent = nullptr);

    void add(Event event);

    bool isCreating() const { return m_creating; }

private:
    QCoro::Task<void> _onCreateChat(chatcreation::CreateChatEvent event);
    QCoro::Task<void> _onConfirmSquare();

    std::shared_ptr<CreateChatUsecase> m_createChat;
    std::shared_ptr<WalletRepository> m_wallet;
    QPointer<LocalDatabase> m_cache;
    bool m_creating = false;
};

} // namespace moxil
