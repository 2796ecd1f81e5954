#pragma once

// The users banned from one chat (route "chat-bans", or pushed on the right panel of a wide window): the
// list with a refresh action, the add-ban dialog behind the floating button, and unblocking from a row
// after a confirmation. The page checks no rights; the backend accepts or refuses each change.
//
// Object names: "chatBansPage", "chatBansTitle", "chatBansRefresh", "chatBansAddButton", "banList",
// "chatBansEmpty", "chatBansSpinner", "chatBansError", "chatBansErrorMessage", "chatBansRetry"; the add-ban
// dialog "addBanDialog" with "banUsernameField", "banReasonField", "banPermanentSwitch", "hoursSlider",
// "dialogConfirm", "dialogCancel", "dialogError"; the confirmation "unblockDialog".

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace moxil {

class BanListView;
class ChatBansBloc;
class FloatingActionButton;
class LoadStateView;
class ModalOverlay;
class PageAppBar;

class ChatBansPage : public QWidget {
    Q_OBJECT

public:
    explicit ChatBansPage(QString chatId, QWidget *parent = nullptr);
    ~ChatBansPage() override;

    const QString &chatId() const { return m_chatId; }
    ChatBansBloc *bloc() const { return m_bloc.get(); }
    BanListView *list() const { return m_list; }
    LoadStateView *body() const { return m_body; }

    void load();
    // Opens the add-ban dialog; it stays open until the ban succeeds or the user closes it.
    ModalOverlay *showAddBanDialog();
    // Asks to confirm, then lifts the ban of the row (rows without a user id have nothing to lift).
    void unban(int row);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void render();
    void placeButton();

    QString m_chatId;
    std::unique_ptr<ChatBansBloc> m_bloc;
    bool m_started = false;
    PageAppBar *m_bar;
    QToolButton *m_refresh;
    FloatingActionButton *m_add;
    LoadStateView *m_body;
    QStackedWidget *m_content;
    QWidget *m_empty;
    QLabel *m_emptyText;
    BanListView *m_list;
    QPointer<ModalOverlay> m_banDialog;
    std::shared_ptr<quint64> m_banDialogTag; // the tag of the open dialog's running ban, shared with it
};

} // namespace moxil
