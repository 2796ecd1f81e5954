#pragma once

// The registration screen (route "/auth/register", optional query "referralToken"): full name, e-mail,
// password and its confirmation. A successful registration goes to "/chats".

#include "presentation/pages/auth/auth_screen.h"

#include <optional>

class QPushButton;

namespace moxil {

class AuthTextField;

class RegisterScreen : public AuthScreen {
    Q_OBJECT

public:
    explicit RegisterScreen(std::optional<QString> referralToken = std::nullopt, QWidget *parent = nullptr);

    const std::optional<QString> &referralToken() const { return m_referralToken; }

protected:
    void onAuthState(const AuthState &state) override;

private:
    void submit();

    std::optional<QString> m_referralToken;
    AuthTextField *m_name;
    AuthTextField *m_email;
    AuthTextField *m_password;
    AuthTextField *m_confirmation;
};

} // namespace moxil
