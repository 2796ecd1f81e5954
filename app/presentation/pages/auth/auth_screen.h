#pragma once

// What the three sign-in screens share: the body follows the application's AuthBloc, showing a centred
// progress indicator while the state is AuthLoading and the screen's form otherwise, and hands every new
// state to the screen's listener. The holder is looked up once the screen sits in the widget tree.

#include "presentation/bloc/auth/auth_state.h"

#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace moxil {

class AuthBloc;
class AuthFormLayout;
class ProgressPage;

class AuthScreen : public QWidget {
    Q_OBJECT

public:
    explicit AuthScreen(QWidget *parent = nullptr);

    AuthFormLayout *formLayout() const { return m_form; }
    bool showsProgress() const;

protected:
    // The holder, found on first use; nullptr while the screen is outside the tree that provides it.
    AuthBloc *bloc();
    // Called for each state the holder emits while the screen exists.
    virtual void onAuthState(const AuthState &state) = 0;

    bool event(QEvent *event) override;

private:
    void follow();
    void build(const AuthState &state);

    AuthFormLayout *m_form;
    ProgressPage *m_progress;
    QStackedLayout *m_stack;
    QPointer<AuthBloc> m_bloc;
};

} // namespace moxil
