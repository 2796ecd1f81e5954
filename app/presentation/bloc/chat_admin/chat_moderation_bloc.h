#pragma once

// The state holder of the moderation page: acts on one user of one chat, named by username. Each action
// first resolves the username (no busy state while it does), then runs one request with the busy flag set,
// so no second action can start from the page until it ends. The outcome of every action is one signal.
//
// Which actions the page offers follows the current user's rights (moderationActions).

#include "domain/entities/chat_actions.h"
#include "presentation/bloc/bloc.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

namespace moxil {

class ApiDataSource;

enum class ModerationAction { temporaryBlock, deleteMessages, permanentBan };

// The actions the rights allow, in the page's order: temporary block (can_block_users), delete all messages
// (can_delete_messages), permanent ban (can_remove_users).
QList<ModerationAction> moderationActions(const ChatActions &actions);

// The username field's first text: the target with one "@" in front unless it starts with one.
QString prefilledUsername(const std::optional<QString> &targetUsername);
// A field text that starts with "@@" loses its first character.
QString collapseDoubleAt(const QString &text);

struct ChatModerationState {
    bool busy = false;
};

struct TemporaryBlockEvent {
    QString username;
    std::int64_t hours = 1;
    std::optional<QString> reason;
};
struct PermanentBanEvent {
    QString username;
    std::optional<QString> reason;
};
struct DeleteUserMessagesEvent {
    QString username;
};
using ChatModerationEvent = std::variant<TemporaryBlockEvent, PermanentBanEvent, DeleteUserMessagesEvent>;

class ChatModerationBloc : public Bloc<ChatModerationState> {
    Q_OBJECT

public:
    using Event = ChatModerationEvent;

    ChatModerationBloc(QString chatId, std::shared_ptr<ApiDataSource> api, QObject *parent = nullptr);

    // Ignored while busy.
    void add(Event event);

    const QString &chatId() const { return m_chatId; }

signals:
    void usernameMissing();
    void userNotFound();
    void bannedForHours(qint64 hours);
    void bannedPermanently();
    void messagesDeleted();
    void actionFailed(const QString &error);

private:
    QCoro::Task<void> _act(QString username, ChatModerationEvent event);
    QCoro::Task<std::optional<std::int64_t>> _resolveUserId(QString username);

    QString m_chatId;
    std::shared_ptr<ApiDataSource> m_api;
    bool m_resolving = false;
};

} // namespace moxil
