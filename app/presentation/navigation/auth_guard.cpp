#include "presentation/navigation/auth_guard.h"

#include "core/di/provider.h"
#include "presentation/bloc/auth/auth_bloc.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/focus_landing.h"
#include "presentation/widgets/progress_page.h"

#include <QStackedLayout>
#include <QTimer>

namespace moxil {

AuthGuard::Decision AuthGuard::decide(const AuthState &state, bool signedIn)
{
    if (std::holds_alternative<AuthLoading>(state))
        return Decision::ShowProgress;
    if (std::holds_alternative<AuthInitial>(state) || std::holds_alternative<AuthNotAuthenticated>(state))
        return Decision::Redirect;
    if (std::holds_alternative<Authenticated>(state))
        return Decision::ShowChild;
    // A failure or a password-reset confirmation: the user is still the one signed in before, if any.
    return signedIn ? Decision::ShowChild : Decision::Redirect;
}

AuthGuard::AuthGuard(ChildBuilder child, QString redirectTo, QWidget *parent)
    : QWidget(parent)
    , m_build(std::move(child))
    , m_redirectTo(std::move(redirectTo))
{
    setObjectName(QStringLiteral("authGuard"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_progress = new ProgressPage(this);
    m_progress->setObjectName(QStringLiteral("authGuardProgress"));
    m_stack->addWidget(m_progress);
}

AuthGuard::~AuthGuard() = default;

bool AuthGuard::isShowingChild() const
{
    return m_child && m_stack->currentWidget() == m_child;
}

bool AuthGuard::isShowingProgress() const
{
    return m_stack->currentWidget() == m_progress;
}

void AuthGuard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_attached)
        attach();
    refresh();
}

void AuthGuard::attach()
{
    // The guard reaches the tree that provides AuthBloc only once it is placed, so it looks on first show.
    m_attached = true;
    m_bloc = lookup<AuthBloc>(this);
    if (m_bloc)
        connect(m_bloc.data(), &BlocBase::stateChanged, this, &AuthGuard::refresh);
}

AuthGuard::Decision AuthGuard::currentDecision() const
{
    if (!m_bloc)
        return Decision::Redirect; // nobody can be signed in
    return decide(m_bloc->state(), m_bloc->isSignedIn());
}

void AuthGuard::refresh()
{
    switch (currentDecision()) {
    case Decision::ShowChild:
        // Built only when it is about to be seen: a guard under another page waits until it is uncovered.
        if (!m_child) {
            if (!isVisible())
                return;
            m_child = m_build(this);
            m_stack->addWidget(m_child);
        }
        if (m_stack->currentWidget() != m_child) {
            m_stack->setCurrentWidget(m_child);
            landFocus(this); // the page came after its route was shown
        }
        break;
    case Decision::ShowProgress:
        m_stack->setCurrentWidget(m_progress);
        break;
    case Decision::Redirect:
        m_stack->setCurrentWidget(m_progress);
        scheduleRedirect();
        break;
    }
}

void AuthGuard::scheduleRedirect()
{
    if (m_redirectScheduled)
        return;
    m_redirectScheduled = true;
    // Never navigate inside the event that rebuilt the guard (a navigation, a state change): the go would
    // replace the stack that is being built.
    QTimer::singleShot(0, this, [this] {
        m_redirectScheduled = false;
        AppRouter *router = lookup<AppRouter>(this);
        if (!router || currentDecision() != Decision::Redirect)
            return;
        // A guard on a page that was removed meanwhile no longer speaks for the screen.
        bool onStack = false;
        for (QWidget *page : router->pages()) {
            if (page == this || page->isAncestorOf(this)) {
                onStack = true;
                break;
            }
        }
        if (onStack)
            router->go(m_redirectTo);
    });
}

} // namespace moxil
