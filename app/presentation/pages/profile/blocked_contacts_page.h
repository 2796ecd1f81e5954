#pragma once

// The users the signed-in user has blocked, with an "Unblock" button each (after a confirmation) and a
// refresh button in the app bar that stands in for pulling the list down.
//
// Object names: "blockedContactsPage", "blockedRefresh", "blockedSpinner", "blockedError", "blockedRetry",
// "blockedEmpty", "blockedUser<id>" (with "blockedTitle" and "blockedSubtitle"), "blockedUnblock<id>".

#include "domain/entities/user.h"

#include <QCoroTask>
#include <QWidget>

namespace moxil {

class ListStateBody;

class BlockedContactsPage : public QWidget {
    Q_OBJECT

public:
    explicit BlockedContactsPage(QWidget *parent = nullptr);

    const QList<User> &users() const { return m_users; }
    bool isLoading() const;
    // The entry's title: the name, else "@" and the username, else "@" and the id.
    static QString entryTitle(const User &user);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> _load();
    QCoro::Task<void> _unblock(User user);
    void confirmUnblock(const User &user);
    QWidget *userRow(const User &user);

    bool m_started = false;
    QList<User> m_users;
    ListStateBody *m_body = nullptr;
};

} // namespace moxil
