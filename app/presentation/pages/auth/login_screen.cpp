/*
 * Runs the sign-in screen: e-mail and password fields, the sign-in button, links to password reset
 * and registration, and a footer. Submitting validates both fields and sends LoginRequested to the
 * auth holder. The holder's states lead to the chat list on success, or to a transient bar for
 * invalid credentials, a locked account or an error.
 */
#include "presentation/pages/auth/login_screen.h"

#include "core/constants/build_info.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/auth/auth_bloc.h"
#include "presentation/navigation/page_navigation.h"
#include "presentation/pages/auth/auth_form.h"
#include "presentation/pages/auth/auth_validators.h"
#include "presentation/widgets/transient_bar.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace moxil {

LoginScreen::LoginScreen(QWidget *parent)
    : AuthScreen(parent)
{
    setObjectName(QStringLiteral("loginScreen"));
    QVBoxLayout *column = formLayout()->column();

    column->addWidget(new MoxilLogo);
    addAuthHeading(column, &AppLocalizations::loginWelcome, &AppLocalizations::loginSubtitle);
    column->addSpacing(8);

    m_email = new AuthTextField(QStringLiteral("emailField"), &AppLocalizations::emailLabel, QStringLiteral("email"));
    m_email->setEmailEntry();
    m_email->setValidator(&authvalidators::email);
    column->addWidget(m_email);

    m_password
        = new AuthTextField(QStringLiteral("passwordField"), &AppLocalizations::passwordLabel, QStringLiteral("lock"));
    m_password->setPasswordEntry();
    m_password->setValidator(&authvalidators::password);
    column->addWidget(m_password);

    column->addSpacing(8);
    m_signIn = makeAuthMainButton(QStringLiteral("signInButton"), &AppLocalizations::signIn, this);
    column->addWidget(m_signIn);

    auto *forgot = makeAuthTextButton(QStringLiteral("forgotPasswordButton"), &AppLocalizations::forgotPassword, this);
    auto *noAccount = makeAuthTextButton(QStringLiteral("noAccountButton"), &AppLocalizations::noAccount, this);
    column->addWidget(forgot);
    column->addWidget(noAccount);

    // The text is set once, since it holds only the site name and the build's version.
    auto *footer = new QLabel(footerText());
    footer->setObjectName(QStringLiteral("versionFooter"));
    footer->setAlignment(Qt::AlignHCenter);
    QFont footerFont = footer->font();
    footerFont.setPixelSize(12);
    footer->setFont(footerFont);
    footer->setForegroundRole(QPalette::PlaceholderText);
    column->addSpacing(16);
    column->addWidget(footer);

    connect(m_signIn, &QPushButton::clicked, this, &LoginScreen::submit);
    connect(m_email->edit(), &QLineEdit::returnPressed, this, &LoginScreen::submit);
    connect(m_password->edit(), &QLineEdit::returnPressed, this, &LoginScreen::submit);
    connect(forgot, &QPushButton::clicked, this,
        [this] { openPage(this, { QStringLiteral("/auth/forgot-password") }); });
    connect(noAccount, &QPushButton::clicked, this, [this] { openPage(this, { QStringLiteral("/auth/register") }); });
}

QString LoginScreen::footerText()
{
    // Joins the site name, a middle dot with spaces, and "v" before the build's version string.
    return QString::fromLatin1(siteName) + QStringLiteral(" · v") + QString::fromLatin1(build::appVersion);
}

void LoginScreen::submit()
{
    // Both fields show their message at once, so the form is checked as a whole.
    const bool emailValid = m_email->validate();
    // Both validate calls run before the test; a short-circuit && would skip the password's
    // message whenever the e-mail fails.
    const bool passwordValid = m_password->validate();
    if (!emailValid || !passwordValid)
        return;
    if (AuthBloc *holder = bloc())
        holder->add(LoginRequested { m_email->text(), m_password->text() });
}

void LoginScreen::onAuthState(const AuthState &state)
{
    if (std::holds_alternative<Authenticated>(state)) {
        // A successful sign-in opens the chat list with PageRequest::Mode::go.
        openPage(this, { QStringLiteral("/chats"), {}, PageRequest::Mode::go });
    } else if (std::holds_alternative<AuthInvalidCredentials>(state)) {
        showTransientBar(this, AppLocalizations::of().invalidCredentials());
    } else if (const auto *locked = std::get_if<AuthAccountLocked>(&state)) {
        // The unlock moment is shown as 24-hour local time without a date: an unlock at 14:05
        // local time reads "14:05", even when it falls on a later day.
        const QString until = QDateTime::fromMSecsSinceEpoch(locked->unlockAt.toMillis(), Qt::LocalTime)
                                  .toString(QStringLiteral("HH:mm"));
        TransientBarOptions options;
        // The locked-account bar stays for 5000 ms.
        options.durationMs = 5000;
        showTransientBar(this, AppLocalizations::of().accountLockedUntil(until), options);
    } else if (const auto *error = std::get_if<AuthError>(&state)) {
        showTransientBar(this, error->message);
    }
}

} // namespace moxil
