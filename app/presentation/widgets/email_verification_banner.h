#pragma once

// The bar at the top of both main layouts that asks a signed-in user with an unconfirmed e-mail address to
// confirm it. It takes no space otherwise. It follows the nearest AuthBloc above it (found once it is placed
// in the window) and redraws only when the kind of state or the confirmation flag changes.

#include <QPointer>
#include <QWidget>

#include "presentation/bloc/auth/auth_state.h"

class QLabel;
class QPushButton;

namespace moxil {

class AuthBloc;

class EmailVerificationBanner : public QWidget {
    Q_OBJECT

public:
    explicit EmailVerificationBanner(QWidget *parent = nullptr);

    // Shows the bar for an Authenticated state whose user has not confirmed the address; hides it otherwise.
    void setAuthState(const AuthState &state);
    bool isShowingBanner() const { return m_showing; }

    // Follows the nearest AuthBloc above; done on every show, and by the owner after it was moved.
    void followAuthBloc();

signals:
    // The confirm link was used; the banner has already pushed the account settings.
    void confirmRequested();

protected:
    bool event(QEvent *event) override;

private:
    QPointer<AuthBloc> m_authBloc;
    QWidget *m_bar;
    QLabel *m_text;
    QPushButton *m_link;
    bool m_showing = false;
};

} // namespace moxil
