#pragma once

// The state holder that tells a screen which chat it shows and what the current user may do in it: loads
// the chat with the user's ChatActions by chat key, then follows the cache's stream of that chat.
//
// One instance per screen and chat key; the screen adds the first LoadChatInfoEvent right after creating it
// and closes it when it goes away. The holder decides nothing about rights: it carries the actions the
// backend sent (the guest default when the reply has none) until an UpdateActionsEvent replaces them.
//
// - A key that parses as an integer (a sign allowed) goes to GetChatInfoUsecase, any other key to
//   GetChatByUsernameUsecase; the key text is passed unchanged.
// - After a load the holder follows LocalDatabase::chatInfoStream of the loaded chat's numeric id (never of
//   a username key); each delivered chat replaces the loaded one and keeps the actions. At most one such
//   subscription exists: a load replaces the previous one, a failed load leaves it in place.
// - Live updates and actions updates arriving while the state is not ChatInfoLoaded are dropped.
// - Of overlapping loads the one started last decides: an older reply arriving later is ignored, so a
//   reload after an edit never shows the chat as it was before the edit.
// - A failure becomes ChatInfoError: for an HTTP failure notFound is the 404 status and the message is the
//   reply's "error" text, else the client's description, else "Unknown error"; for any other failure its text.

#include "presentation/bloc/bloc.h"
#include "presentation/bloc/chat_info/chat_info_state.h"

#include <QMetaObject>

#include <cstdint>
#include <exception>
#include <memory>

namespace moxil {

class GetChatInfoUsecase;
class GetChatByUsernameUsecase;
class LocalDatabase;

class ChatInfoBloc : public Bloc<ChatInfoState> {
    Q_OBJECT

public:
    using Event = ChatInfoEvent;

    ChatInfoBloc(std::shared_ptr<GetChatInfoUsecase> getChatInfo,
        std::shared_ptr<GetChatByUsernameUsecase> getChatByUsername, LocalDatabase &database,
        QObject *parent = nullptr);
    ~ChatInfoBloc() override;

    // A holder over the services of the registry `sl`.
    static std::unique_ptr<ChatInfoBloc> fromServiceLocator(QObject *parent = nullptr);

    void add(Event event);
    void close() override;

    // The loaded chat and actions, or nullptr while not loaded.
    const ChatInfoLoaded *loaded() const { return std::get_if<ChatInfoLoaded>(&state()); }

    // The failure as ChatInfoError, as the holder reports it.
    static ChatInfoError errorFor(const std::exception &error);

private:
    QCoro::Task<void> _onLoadChatInfo(LoadChatInfoEvent event);
    // A chat the cache delivered for the followed id.
    void _onLiveUpdated(const Chat &chat);
    void _onUpdateActions(const UpdateActionsEvent &event);
    void follow(std::int64_t chatId);
    void unfollow();

    std::shared_ptr<GetChatInfoUsecase> m_getChatInfo;
    std::shared_ptr<GetChatByUsernameUsecase> m_getChatByUsername;
    LocalDatabase &m_database;
    QMetaObject::Connection m_live;
    std::uint64_t m_loadGeneration = 0;
};

} // namespace moxil
