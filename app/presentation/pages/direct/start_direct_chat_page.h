#pragma once

// Finds another user by name and opens the one-to-one chat with them (the backend creates it when it does
// not exist yet). Typing restarts a 300 ms debounce; a trimmed text of two characters or more is searched.
// Only the answer to the newest text is shown: a late answer to an older text is dropped. While a chat is
// being started a second click starts nothing. An answer without a chat id is refused with an error.
//
// On success the chat opens: in the right-hand panel when the page itself sits there, else through the
// router, which replaces this page.

#include "presentation/bloc/chats/debouncer.h"
#include "presentation/pages/direct/found_user.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QStackedWidget;

namespace moxil {

class FoundUsersModel;
class PageAppBar;

class StartDirectChatPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDebounceMs = 300;

    explicit StartDirectChatPage(QWidget *parent = nullptr);
    ~StartDirectChatPage() override;

    QLineEdit *field() const { return m_field; }
    QListView *listView() const { return m_list; }
    const QList<FoundUser> &users() const { return m_users; }
    const std::optional<QString> &errorText() const { return m_error; }
    bool isRequestRunning() const { return m_searching || m_starting; }
    bool isStarting() const { return m_starting; }
    QString statusText() const;
    void setClock(std::shared_ptr<DebounceClock> clock) { m_debouncer.setClock(std::move(clock)); }

    void _onChanged(const QString &text);
    QCoro::Task<void> _search(QString text);
    QCoro::Task<void> _start(FoundUser user);

signals:
    // A search answer was applied (or dropped as stale).
    void searchFinished();
    // The chat was opened, by its id.
    void chatOpened(std::int64_t chatId);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void retranslate();
    void render();

    PageAppBar *m_appBar;
    QLineEdit *m_field;
    QProgressBar *m_progress;
    QLabel *m_errorLabel;
    QStackedWidget *m_stack;
    QLabel *m_status;
    QListView *m_list;
    FoundUsersModel *m_model;
    Debouncer m_debouncer;
    QList<FoundUser> m_users;
    std::optional<QString> m_error;
    bool m_searching = false;
    bool m_starting = false;
    std::uint64_t m_generation = 0;
};

} // namespace moxil
