#pragma once

// The password-reset screen (route "/auth/forgot-password"): one e-mail field. When the backend accepts the
// request the screen confirms it and returns to the previous page two seconds later, if it is still shown.

#include "presentation/pages/auth/auth_screen.h"

namespace moxil {

class AuthTextField;

class ForgotPasswordScreen : public AuthScreen {
    Q_OBJECT

public:
    static constexpr int popDelayMs = 2000;

    explicit ForgotPasswordScreen(QWidget *parent = nullptr);

protected:
    void onAuthState(const AuthState &state) override;

private:
    void submit();

    AuthTextField *m_email;
};

} // namespace moxil
