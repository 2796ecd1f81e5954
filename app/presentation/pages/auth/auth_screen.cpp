/*
 * Switches a sign-in screen between its form and a progress page, following the auth holder's
 * state. follow finds the holder lazily and connects to it once; it runs on a parent change, on
 * show and on each bloc() call. After that, every state change first picks the page in build and
 * then reaches the subclass's onAuthState.
 */
#include "presentation/pages/auth/auth_screen.h"

#include "core/di/provider.h"
#include "presentation/bloc/auth/auth_bloc.h"
#include "presentation/pages/auth/auth_form.h"
#include "presentation/widgets/progress_page.h"

#include <QEvent>
#include <QStackedLayout>

namespace moxil {

AuthScreen::AuthScreen(QWidget *parent)
    : QWidget(parent)
{
    m_form = new AuthFormLayout(this);
    m_progress = new ProgressPage(this);
    m_progress->setObjectName(QStringLiteral("authProgress"));
    m_stack = new QStackedLayout(this);
    m_stack->addWidget(m_form);
    m_stack->addWidget(m_progress);
    // The form stays shown until a holder is found.
    m_stack->setCurrentWidget(m_form);
}

bool AuthScreen::showsProgress() const
{
    return m_stack->currentWidget() == m_progress;
}

AuthBloc *AuthScreen::bloc()
{
    follow();
    return m_bloc;
}

bool AuthScreen::event(QEvent *event)
{
    // Either event can mark the moment the screen first sits in a tree that provides the holder.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        follow();
    return QWidget::event(event);
}

void AuthScreen::follow()
{
    // Once found, the holder is kept, so the connection below is made only once.
    if (m_bloc)
        return;
    m_bloc = lookup<AuthBloc>(this);
    if (!m_bloc)
        return;
    connect(m_bloc.data(), &BlocBase::stateChanged, this, [this] {
        // The QPointer becomes null if the holder is destroyed, and the slot then does nothing.
        if (!m_bloc)
            return;
        const AuthState state = m_bloc->state();
        build(state);
        onAuthState(state);
    });
    // Applies the holder's current state at once instead of waiting for its next change.
    build(m_bloc->state());
}

void AuthScreen::build(const AuthState &state)
{
    // Only AuthLoading shows the progress page; every other state returns to the form.
    m_stack->setCurrentWidget(std::holds_alternative<AuthLoading>(state) ? static_cast<QWidget *>(m_progress)
                                                                         : static_cast<QWidget *>(m_form));
}

} // namespace moxil
