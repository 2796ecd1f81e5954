/*
 * Runs the registration screen: name, e-mail, password and confirmation fields, each with its
 * validator; the confirmation is compared with the password field's current text. Submitting
 * validates all four fields so every message shows, then sends RegisterRequested with the referral
 * token given to the constructor. Success opens the chat list, and an AuthError shows its message.
 * The sign-in link goes back, or opens the login route when there is no page below.
 */
#include "presentation/pages/auth/register_screen.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/auth/auth_bloc.h"
#include "presentation/navigation/page_navigation.h"
#include "presentation/pages/auth/auth_form.h"
#include "presentation/pages/auth/auth_validators.h"
#include "presentation/widgets/transient_bar.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace moxil {

RegisterScreen::RegisterScreen(std::optional<QString> referralToken, QWidget *parent)
    : AuthScreen(parent)
    , m_referralToken(std::move(referralToken))
{
    setObjectName(QStringLiteral("registerScreen"));
    QVBoxLayout *column = formLayout()->column();

    column->addWidget(new MoxilLogo);
    addAuthHeading(column, &AppLocalizations::createAccount, &AppLocalizations::joinToday);
    column->addSpacing(8);

    m_name = new AuthTextField(QStringLiteral("nameField"), &AppLocalizations::fullName, QStringLiteral("person"));
    // The name field gets neither the e-mail nor the password input hints.
    m_name->setValidator(&authvalidators::name);
    column->addWidget(m_name);

    m_email = new AuthTextField(QStringLiteral("emailField"), &AppLocalizations::emailLabel, QStringLiteral("email"));
    m_email->setEmailEntry();
    m_email->setValidator(&authvalidators::email);
    column->addWidget(m_email);

    m_password
        = new AuthTextField(QStringLiteral("passwordField"), &AppLocalizations::passwordLabel, QStringLiteral("lock"));
    m_password->setPasswordEntry();
    m_password->setValidator(&authvalidators::password);
    column->addWidget(m_password);

    m_confirmation = new AuthTextField(
        QStringLiteral("confirmPasswordField"), &AppLocalizations::confirmPassword, QStringLiteral("lock_outline"));
    m_confirmation->setPasswordEntry();
    // Compared with the password as it reads when the form is checked.
    m_confirmation->setValidator(
        [this](const QString &text) { return authvalidators::confirmation(text, m_password->text()); });
    column->addWidget(m_confirmation);

    column->addSpacing(8);
    auto *signUp = makeAuthMainButton(QStringLiteral("signUpButton"), &AppLocalizations::signUp, this);
    column->addWidget(signUp);
    auto *signIn
        = makeAuthTextButton(QStringLiteral("alreadyHaveAccountButton"), &AppLocalizations::alreadyHaveAccount, this);
    column->addWidget(signIn);

    connect(signUp, &QPushButton::clicked, this, &RegisterScreen::submit);
    // Of the four entries, only the confirmation submits on Enter.
    connect(m_confirmation->edit(), &QLineEdit::returnPressed, this, &RegisterScreen::submit);
    // A referral link opens this screen as the only page: then there is nothing to go back to, and the sign-in
    // screen is reached by its route.
    connect(signIn, &QPushButton::clicked, this, [this] {
        if (!closeToPageBelow(this))
            openPage(this, { QStringLiteral("/login"), {}, PageRequest::Mode::go });
    });
}

void RegisterScreen::submit()
{
    // Each validate call sits on the left of &&, so it always runs. Example: a one-letter name and
    // an empty e-mail both show their messages, and valid ends false.
    bool valid = m_name->validate();
    valid = m_email->validate() && valid;
    valid = m_password->validate() && valid;
    valid = m_confirmation->validate() && valid;
    if (!valid)
        return;
    if (AuthBloc *holder = bloc())
        holder->add(RegisterRequested { m_email->text(), m_password->text(), m_name->text(), m_referralToken });
}

void RegisterScreen::onAuthState(const AuthState &state)
{
    if (std::holds_alternative<Authenticated>(state))
        openPage(this, { QStringLiteral("/chats"), {}, PageRequest::Mode::go });
    else if (const auto *error = std::get_if<AuthError>(&state))
        showTransientBar(this, error->message);
}

} // namespace moxil
