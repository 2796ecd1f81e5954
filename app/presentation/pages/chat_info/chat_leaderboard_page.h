#pragma once

// A chat's leaderboard (route "chat-leaderboard", or pushed on the right-hand panel): the users with their
// scores in the backend's order, medals for the first three. A row with a username opens that user's profile.
// A load keeps what is shown until its answer arrives; a failure shows the error with a retry button.
//
// Object names: "chatLeaderboardPage", "chatLeaderboardSpinner", "chatLeaderboardError",
// "chatLeaderboardErrorMessage", "chatLeaderboardRetry", "chatLeaderboardEmpty", "chatLeaderboardList".

#include <QCoroTask>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;

namespace moxil {

class ChatLeaderboardModel;
class PageAppBar;

class ChatLeaderboardPage : public QWidget {
    Q_OBJECT

public:
    explicit ChatLeaderboardPage(QString chatId, QWidget *parent = nullptr);

    const QString &chatId() const { return m_chatId; }
    ChatLeaderboardModel *model() const { return m_model; }
    QListView *list() const { return m_list; }
    const QString &errorText() const { return m_error; }

    void load();
    // Opens the profile of the entry at `row` when it has a username; false otherwise.
    bool openProfile(int row);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void render();
    QCoro::Task<void> _load();

    QString m_chatId;
    bool m_hasEntries = false;
    QString m_error;

    PageAppBar *m_bar;
    QStackedWidget *m_stack;
    QWidget *m_spinnerPage;
    QWidget *m_errorPage;
    QLabel *m_errorMessage;
    QPushButton *m_retry;
    QLabel *m_empty;
    QListView *m_list;
    ChatLeaderboardModel *m_model;
};

} // namespace moxil
