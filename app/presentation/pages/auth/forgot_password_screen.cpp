/*
 * Runs the password-reset screen: one e-mail field, a send button and a link back. Enter in the
 * field or the button validates the field, then sends a PasswordResetRequestedEvent to the auth
 * holder. A PasswordResetRequested state shows a confirmation bar and schedules a return to the
 * page below on m_clock after popDelayMs. An AuthError shows its message.
 */
#include "presentation/pages/auth/forgot_password_screen.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/auth/auth_bloc.h"
#include "presentation/navigation/page_navigation.h"
#include "presentation/pages/auth/auth_form.h"
#include "presentation/pages/auth/auth_validators.h"
#include "presentation/widgets/transient_bar.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace moxil {

ForgotPasswordScreen::ForgotPasswordScreen(QWidget *parent)
    : AuthScreen(parent)
{
    setObjectName(QStringLiteral("forgotPasswordScreen"));
    QVBoxLayout *column = formLayout()->column();

    column->addWidget(new MoxilLogo);
    addAuthHeading(column, &AppLocalizations::resetPassword, &AppLocalizations::resetPasswordSubtitle);
    column->addSpacing(8);

    m_email = new AuthTextField(QStringLiteral("emailField"), &AppLocalizations::emailLabel, QStringLiteral("email"));
    m_email->setEmailEntry();
    // The plain function converts to the field's std::function validator.
    m_email->setValidator(&authvalidators::email);
    column->addWidget(m_email);

    column->addSpacing(8);
    auto *send = makeAuthMainButton(QStringLiteral("sendResetLinkButton"), &AppLocalizations::sendResetLink, this);
    column->addWidget(send);
    auto *remember
        = makeAuthTextButton(QStringLiteral("rememberPasswordButton"), &AppLocalizations::rememberPassword, this);
    column->addWidget(remember);

    connect(send, &QPushButton::clicked, this, &ForgotPasswordScreen::submit);
    connect(m_email->edit(), &QLineEdit::returnPressed, this, &ForgotPasswordScreen::submit);
    // Goes back at once; the result of closeToPageBelow is not used here.
    connect(remember, &QPushButton::clicked, this, [this] { closeToPageBelow(this); });
}

void ForgotPasswordScreen::submit()
{
    if (!m_email->validate())
        return;
    // While no holder is found, a valid request is not sent anywhere.
    if (AuthBloc *holder = bloc())
        holder->add(PasswordResetRequestedEvent { m_email->text() });
}

void ForgotPasswordScreen::onAuthState(const AuthState &state)
{
    if (std::holds_alternative<PasswordResetRequested>(state)) {
        showTransientBar(this, AppLocalizations::of().resetLinkSent());
        // The wait ends with the screen; a screen still alive but no longer shown does not pop either, so
        // leaving early never pops the page below.
        m_clock->schedule(popDelayMs, [screen = QPointer<ForgotPasswordScreen>(this)] {
            if (screen && screen->isVisible())
                closeToPageBelow(screen.data());
        });
    } else if (const auto *error = std::get_if<AuthError>(&state)) {
        showTransientBar(this, error->message);
    }
}

} // namespace moxil
