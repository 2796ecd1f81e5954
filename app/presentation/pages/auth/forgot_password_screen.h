#pragma once

// The password-reset screen (route "/auth/forgot-password"): one e-mail field. When the backend accepts the
// request the screen confirms it and returns to the previous page two seconds later, if it is still shown.

#include "presentation/bloc/chats/debouncer.h"
#include "presentation/pages/auth/auth_screen.h"

#include <memory>

namespace moxil {

class AuthTextField;

class ForgotPasswordScreen : public AuthScreen {
    Q_OBJECT

public:
    static constexpr int popDelayMs = 2000;

    explicit ForgotPasswordScreen(QWidget *parent = nullptr);

    // The clock the return waits on: the event loop's timers; tests hand in one they move themselves.
    void setClock(std::shared_ptr<DebounceClock> clock) { m_clock = std::move(clock); }

protected:
    void onAuthState(const AuthState &state) override;

private:
    void submit();

    AuthTextField *m_email;
    std::shared_ptr<DebounceClock> m_clock = EventLoopClock::shared();
};

} // namespace moxil
