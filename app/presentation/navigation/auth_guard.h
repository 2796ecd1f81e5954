#pragma once

// The wrapper of every page that needs a signed-in user. It follows the AuthBloc provided above it and lets
// the page through only while a user is signed in (the last Authenticated not followed by a sign-out), so a
// failed sign-in or password reset never uncovers a protected page. Signed out (also AuthInitial, and every
// failure state without a signed-in user) it shows the progress page and, after the current event, goes to
// `redirectTo` on the router that shows it; AuthLoading shows the progress page and stays.
//
// The page is built the first time the guard shows it, so the page's state holder is made only then.

#include "presentation/bloc/auth/auth_state.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QStackedLayout;

namespace moxil {

class AuthBloc;

class AuthGuard : public QWidget {
    Q_OBJECT

public:
    // Builds the protected page inside `parent`.
    using ChildBuilder = std::function<QWidget *(QWidget *parent)>;

    enum class Decision { ShowChild, ShowProgress, Redirect };
    // What the guard shows for `state` when a user is (or is not) signed in.
    static Decision decide(const AuthState &state, bool signedIn);

    AuthGuard(ChildBuilder child, QString redirectTo, QWidget *parent = nullptr);
    ~AuthGuard() override;

    QString redirectTo() const { return m_redirectTo; }
    // The protected page; null until the guard first showed it.
    QWidget *child() const { return m_child; }
    bool isShowingChild() const;
    bool isShowingProgress() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void attach();
    void refresh();
    void scheduleRedirect();
    Decision currentDecision() const;

    ChildBuilder m_build;
    QString m_redirectTo;
    QPointer<AuthBloc> m_bloc;
    bool m_attached = false;
    bool m_redirectScheduled = false;
    QStackedLayout *m_stack;
    QWidget *m_progress;
    QWidget *m_child = nullptr;
};

} // namespace moxil
