#pragma once

// One chat's territory on a map (route "chat-map", or pushed on the right panel of a wide window). When first
// shown it creates its TerritoryManagementBloc (from the registry's ManageTerritoryUsecase), loads the
// territory and looks up the user's standing in the chat: territory actions are offered to the owner and to a
// member with the right to manage territory; a failed lookup offers none.
//
// Body: a spinner while loading, the error text with a retry button, or the map with its square panel. A
// refusal for lack of money opens the shared insufficient-funds dialog once per refusal.
// Object names: "chatMapPage", "chatMapTitle", "backButton", "chatMapSpinner", "chatMapError",
// "chatMapErrorMessage", "chatMapRetry", "chatMapContent".

#include "presentation/bloc/territory/territory_state.h"
#include "presentation/pages/territory/chat_map_content.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace moxil {

class TerritoryManagementBloc;

class ChatMapPage : public QWidget {
    Q_OBJECT

public:
    explicit ChatMapPage(QString chatId, QWidget *parent = nullptr);
    ~ChatMapPage() override;

    const QString &chatId() const { return m_chatId; }
    bool canManageTerritory() const { return m_canManage; }
    // Null until the page was first shown.
    TerritoryManagementBloc *bloc() const { return m_bloc.get(); }
    ChatMapContent *content() const { return m_content; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void start();
    QCoro::Task<void> _loadRole();
    void render();
    void showBody(QWidget *body);
    void send(TerritoryManagementEvent event);

    QString m_chatId;
    bool m_started = false;
    bool m_canManage = false;
    std::unique_ptr<TerritoryManagementBloc> m_bloc;
    bool m_previousFlagged = false; // the last state was loaded with the insufficient-funds flag set
    bool m_previousLoaded = false;
    QVBoxLayout *m_bodyLayout = nullptr;
    QPointer<QWidget> m_body;
    QPointer<ChatMapContent> m_content;
};

} // namespace moxil
