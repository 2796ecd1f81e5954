#pragma once

// The users the signed-in user has blocked, with an "Unblock" button each (after a confirmation) and a
// refresh button in the app bar that stands in for pulling the list down.
//
// Object names: "blockedContactsPage", "blockedRefresh", "blockedSpinner", "blockedError", "blockedRetry",
// "blockedEmpty", "blockedUser<id>", "blockedUnblock<id>".

#include "domain/entities/user.h"

#include <QCoroTask>
#include <QWidget>

class QStackedWidget;
class QVBoxLayout;

namespace moxil {

class BlockedContactsPage : public QWidget {
    Q_OBJECT

public:
    explicit BlockedContactsPage(QWidget *parent = nullptr);

    const QList<User> &users() const { return m_users; }
    bool isLoading() const { return m_loading; }
    // The entry's title: the name, else "@" and the username, else "@" and the id.
    static QString entryTitle(const User &user);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> _load();
    QCoro::Task<void> _unblock(User user);
    void confirmUnblock(const User &user);
    void render();

    bool m_started = false;
    bool m_loading = true;
    QString m_error;
    QList<User> m_users;
    std::uint64_t m_generation = 0;
    QStackedWidget *m_body = nullptr;
    QVBoxLayout *m_errorHost = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
};

} // namespace moxil
