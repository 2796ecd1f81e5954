#pragma once

// The sign-in screen (route "/login"): e-mail and password, links to registration and password reset, and
// the site and version footer. A successful sign-in goes to "/chats".

#include "presentation/pages/auth/auth_screen.h"

class QLabel;
class QPushButton;

namespace moxil {

class AuthTextField;

class LoginScreen : public AuthScreen {
    Q_OBJECT

public:
    // The site the footer names, a setting of the build.
    static constexpr const char *siteName = "moxil.app";

    explicit LoginScreen(QWidget *parent = nullptr);

    // "moxil.app · v1.0.2"
    static QString footerText();

protected:
    void onAuthState(const AuthState &state) override;

private:
    void submit();

    AuthTextField *m_email;
    AuthTextField *m_password;
    QPushButton *m_signIn;
};

} // namespace moxil
