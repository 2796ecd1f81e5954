/*
 * Builds the account settings page. An e-mail card shows the signed-in address and its
 * verification state, with buttons to check the verification and to resend the confirmation
 * e-mail; two forms change the e-mail address and the password. The AuthBloc is looked up on the
 * first show, and render follows its state. Each button starts a detached coroutine that sets its
 * own busy flag, so that updateButtons disables the button and shows an ellipsis, then clears the
 * flag when done. Both forms go through _submit, which runs the request and either clears the
 * fields with a success bar or keeps them and shows an error bar.
 */
#include "presentation/pages/profile/account_settings_page.h"

#include "core/di/provider.h"
#include "core/di/service_locator.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_changes.h"
#include "core/utils/background_task.h"
#include "core/utils/errors.h"
#include "data/datasources/remote/api_data_source.h"
#include "presentation/bloc/auth/auth_bloc.h"
#include "presentation/pages/auth/auth_form.h"
#include "presentation/pages/profile/clickable_card.h"
#include "presentation/pages/profile/page_parts.h"
#include "presentation/widgets/icon_label_button.h"
#include "presentation/widgets/page_app_bar.h"
#include "presentation/widgets/transient_bar.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace moxil {

namespace {

// Green marks a verified address and orange an unverified one, for both the status text and its
// icon.
const QColor kGreen(0x43, 0xA0, 0x47);
const QColor kOrange(0xFB, 0x8C, 0x00);

// The "error" text of a refused request, empty without one.
QString replyError(const std::exception &error)
{
    // Only an HttpError whose body is a JSON object with a string "error" gives text:
    // {"error":"rate_limited"} gives "rate_limited", while {"error":5} or a non-object body gives
    // an empty string.
    const auto *http = dynamic_cast<const HttpError *>(&error);
    if (!http || !http->body().is_object())
        return QString();
    const auto found = http->body().find("error");
    return found != http->body().end() && found->is_string() ? QString::fromStdString(found->get<std::string>())
                                                             : QString();
}

bool isRequestFailure(const std::exception &error)
{
    // Only HttpError counts as a refused request; any other exception is treated as a generic
    // failure by the callers.
    return dynamic_cast<const HttpError *>(&error) != nullptr;
}

// The e-mail change, then the signed-in holder asked for the changed user; the holder outlives the page, so it
// is asked also when the page has closed meanwhile.
QCoro::Task<void> changeEmailAndRefresh(QString email, QString password, QPointer<AuthBloc> auth)
{
    // If the change throws, the refresh is skipped and the exception reaches the awaiting _submit.
    co_await sl.get<ApiDataSource>()->changeEmail(email, password);
    // auth is a QPointer, so a holder destroyed meanwhile is simply skipped.
    if (auth)
        auth->add(RefreshUserEvent {});
}

} // namespace

QString AccountSettingsPage::failureText(const std::exception &error, const QString &fallback)
{
    // An empty reply text, such as a body that is not a JSON object, falls back to the given text.
    const QString text = replyError(error);
    return text.isEmpty() ? fallback : text;
}

AccountSettingsPage::AccountSettingsPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("accountSettingsPage"));
    setAutoFillBackground(true);
    auto *bar = new PageAppBar(&AppLocalizations::accountSettings, QStringLiteral("account"), this);

    // content gets no parent here; it is handed to scrollingBody at the end of the constructor.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(12);

    // The e-mail card.
    auto *card = new ClickableCard(content);
    // The card only displays; clicking it does nothing.
    card->setClickable(false);
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(16, 16, 16, 16);
    cardColumn->setSpacing(10);
    auto *emailRow = new QHBoxLayout;
    auto *mail = new QLabel(card);
    keepThemed(mail, [mail] {
        mail->setPixmap(materialPixmap(QStringLiteral("email"), secondaryTextColor(), 22, mail->devicePixelRatioF()));
    });
    emailRow->addWidget(mail);
    m_email = new QLabel(card);
    m_email->setObjectName(QStringLiteral("accountEmail"));
    // Plain text keeps an address from ever being read as rich text.
    m_email->setTextFormat(Qt::PlainText);
    setFontPx(m_email, 16, QFont::Medium);
    emailRow->addWidget(m_email, 1);
    cardColumn->addLayout(emailRow);
    auto *statusRow = new QHBoxLayout;
    m_statusIcon = new QLabel(card);
    statusRow->addWidget(m_statusIcon);
    m_status = new QLabel(card);
    m_status->setObjectName(QStringLiteral("accountEmailStatus"));
    statusRow->addWidget(m_status, 1);
    cardColumn->addLayout(statusRow);
    m_verifyRow = new QWidget(card);
    auto *verify = new QHBoxLayout(m_verifyRow);
    verify->setContentsMargins(0, 0, 0, 0);
    verify->setSpacing(12);
    m_check = new IconLabelButton(QString(), m_verifyRow);
    m_check->setObjectName(QStringLiteral("accountCheck"));
    m_check->setProperty("variant", QStringLiteral("outlined"));
    m_check->setIcon(materialIcon(QStringLiteral("refresh"), QColor(0x21, 0x96, 0xF3), 18));
    m_resend = new IconLabelButton(QString(), m_verifyRow);
    m_resend->setObjectName(QStringLiteral("accountResend"));
    m_resend->setIcon(materialIcon(QStringLiteral("send"), Qt::white, 18));
    verify->addWidget(m_check, 1);
    verify->addWidget(m_resend, 1);
    cardColumn->addWidget(m_verifyRow);
    column->addWidget(card);
    // The coroutine runs detached; the second argument names it.
    connect(m_check, &QPushButton::clicked, this, [this] { startDetached(_check(), QStringLiteral("E-mail check")); });
    connect(m_resend, &QPushButton::clicked, this,
        [this] { startDetached(_resend(), QStringLiteral("Confirmation e-mail")); });

    // Changing the e-mail address.
    column->addSpacing(8);
    column->addWidget(sectionTitle(content, &AppLocalizations::changeEmail));
    m_newEmail = new AuthTextField(
        QStringLiteral("accountNewEmail"), &AppLocalizations::newEmailLabel, QStringLiteral("email"), content);
    m_newEmail->setEmailEntry();
    // The check is only non-empty and containing '@': "a@" passes, "ab" fails with the
    // invalid-email text.
    m_newEmail->setValidator([](const QString &text) -> std::optional<QString> {
        if (text.isEmpty())
            return currentTexts().emailRequired();
        if (!text.contains(QLatin1Char('@')))
            return currentTexts().emailInvalid();
        return std::nullopt;
    });
    column->addWidget(m_newEmail);
    m_emailPassword = new AuthTextField(QStringLiteral("accountEmailPassword"), &AppLocalizations::currentPasswordLabel,
        QStringLiteral("lock"), content);
    m_emailPassword->setPasswordEntry();
    m_emailPassword->setValidator([](const QString &text) -> std::optional<QString> {
        return text.isEmpty() ? std::optional(currentTexts().passwordRequired()) : std::nullopt;
    });
    column->addWidget(m_emailPassword);
    m_saveEmail = new QPushButton(content);
    m_saveEmail->setObjectName(QStringLiteral("accountSaveEmail"));
    column->addWidget(m_saveEmail);
    connect(m_saveEmail, &QPushButton::clicked, this,
        [this] { startDetached(_changeEmail(), QStringLiteral("E-mail change")); });

    // Changing the password.
    column->addSpacing(8);
    column->addWidget(sectionTitle(content, &AppLocalizations::changePassword));
    m_currentPassword = new AuthTextField(QStringLiteral("accountCurrentPassword"),
        &AppLocalizations::currentPasswordLabel, QStringLiteral("lock"), content);
    m_currentPassword->setPasswordEntry();
    m_currentPassword->setValidator([](const QString &text) -> std::optional<QString> {
        return text.isEmpty() ? std::optional(currentTexts().passwordRequired()) : std::nullopt;
    });
    column->addWidget(m_currentPassword);
    m_newPassword = new AuthTextField(
        QStringLiteral("accountNewPassword"), &AppLocalizations::newPasswordLabel, QStringLiteral("lock"), content);
    m_newPassword->setPasswordEntry();
    m_newPassword->setValidator([](const QString &text) -> std::optional<QString> {
        if (text.isEmpty())
            return currentTexts().passwordRequired();
        // Length counts UTF-16 units: "abcde" is too short, "abcdef" passes.
        if (text.size() < 6)
            return currentTexts().passwordTooShort();
        return std::nullopt;
    });
    column->addWidget(m_newPassword);
    m_confirmPassword = new AuthTextField(
        QStringLiteral("accountConfirmPassword"), &AppLocalizations::confirmPassword, QStringLiteral("lock"), content);
    m_confirmPassword->setPasswordEntry();
    // Compares against the new password field's text at the moment of validation.
    m_confirmPassword->setValidator([this](const QString &text) -> std::optional<QString> {
        if (text.isEmpty())
            return currentTexts().confirmPasswordRequired();
        if (text != m_newPassword->text())
            return currentTexts().passwordsNoMatch();
        return std::nullopt;
    });
    column->addWidget(m_confirmPassword);
    m_savePassword = new QPushButton(content);
    m_savePassword->setObjectName(QStringLiteral("accountSavePassword"));
    column->addWidget(m_savePassword);
    connect(m_savePassword, &QPushButton::clicked, this,
        [this] { startDetached(_changePassword(), QStringLiteral("Password change")); });
    column->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scrollingBody(this, content, QStringLiteral("accountScroll")), 1);
    // Both the button texts and the card read currentTexts, so both are redone together through
    // keepTranslated.
    keepTranslated(this, [this] {
        updateButtons();
        render();
    });
}

void AccountSettingsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The m_auth check makes the lookup and the connection happen once, so later shows do not
    // connect render a second time.
    if (!m_auth) {
        m_auth = lookup<AuthBloc>(this);
        if (m_auth)
            connect(m_auth, &BlocBase::stateChanged, this, &AccountSettingsPage::render);
    }
    // The card is refreshed on every show, even when no holder was found.
    render();
}

void AccountSettingsPage::render()
{
    // Without a holder, or when the state is not Authenticated, the address is empty and the
    // status reads as not verified.
    const auto *signedIn = m_auth ? std::get_if<Authenticated>(&m_auth->state()) : nullptr;
    const bool verified = signedIn && signedIn->user.emailVerified;
    const AppLocalizations t = currentTexts();
    m_email->setText(signedIn ? signedIn->user.email : QString());
    m_status->setText(verified ? t.emailVerifiedLabel() : t.emailNotVerified());
    m_status->setStyleSheet(QStringLiteral("color: %1;").arg((verified ? kGreen : kOrange).name()));
    m_statusIcon->setPixmap(materialPixmap(verified ? QStringLiteral("check_circle") : QStringLiteral("warning"),
        verified ? kGreen : kOrange, 20, devicePixelRatioF()));
    // The check and resend buttons show only while the address is unverified.
    m_verifyRow->setVisible(!verified);
}

void AccountSettingsPage::updateButtons()
{
    const AppLocalizations t = currentTexts();
    m_check->setEnabled(!m_checking);
    m_check->setText(m_checking ? QStringLiteral("…") : t.checkVerification());
    m_resend->setEnabled(!m_resending);
    m_resend->setText(m_resending ? QStringLiteral("…") : t.resendVerification());
    m_saveEmail->setEnabled(!m_changingEmail);
    m_saveEmail->setText(m_changingEmail ? QStringLiteral("…") : t.save());
    m_savePassword->setEnabled(!m_changingPassword);
    m_savePassword->setText(m_changingPassword ? QStringLiteral("…") : t.save());
}

QCoro::Task<void> AccountSettingsPage::_check()
{
    // The page and the holder are kept as QPointers because either can be deleted during the
    // await.
    QPointer<AccountSettingsPage> alive(this);
    QPointer<AuthBloc> auth = m_auth;
    if (!auth)
        co_return;
    m_checking = true;
    updateButtons();
    // Wait for the holder's answer to the refresh, a failure included, rather than a fixed time.
    auto next = qCoro(auth.data(), &AuthBloc::userRefreshed, kRefreshTimeout);
    // The wait is set up before the event is sent, so a userRefreshed emitted during add itself is
    // still caught; the wait also ends after kRefreshTimeout.
    auth->add(RefreshUserEvent {});
    co_await std::move(next);
    // A page deleted meanwhile is left untouched, its busy flag included.
    if (!alive)
        co_return;
    const auto *signedIn = auth ? std::get_if<Authenticated>(&auth->state()) : nullptr;
    // Only a verified result shows a bar; an unverified one just re-enables the button.
    if (signedIn && signedIn->user.emailVerified)
        showTransientBar(this, currentTexts().emailVerifiedLabel(), { TransientBarKind::Success });
    m_checking = false;
    updateButtons();
}

QCoro::Task<void> AccountSettingsPage::_resend()
{
    QPointer<AccountSettingsPage> alive(this);
    m_resending = true;
    updateButtons();
    try {
        co_await sl.get<ApiDataSource>()->resendVerificationEmail();
        if (alive)
            showTransientBar(this, currentTexts().resendVerificationSuccess(), { TransientBarKind::Success });
    } catch (const std::exception &e) {
        if (alive) {
            const AppLocalizations t = currentTexts();
            const QString error = replyError(e);
            // Known error codes get their own texts: a rate limit is an error, while an already
            // verified address counts as a success.
            if (error == QLatin1String("rate_limited")) {
                showTransientBar(this, t.resendVerificationRateLimit(), { TransientBarKind::Error });
            } else if (error == QLatin1String("email_already_verified")) {
                showTransientBar(this, t.emailAlreadyVerified(), { TransientBarKind::Success });
                // The user is refreshed so the card switches to the verified state.
                if (m_auth)
                    m_auth->add(RefreshUserEvent {});
            } else if (isRequestFailure(e)) {
                // Any other refused request shows the exception's own text, or the generic one
                // when that text is empty.
                const QString message = QString::fromUtf8(e.what());
                showTransientBar(
                    this, message.isEmpty() ? t.somethingWentWrong() : message, { TransientBarKind::Error });
            } else {
                showTransientBar(this, t.somethingWentWrong(), { TransientBarKind::Error });
            }
        }
    }
    // As in _check, the busy flag is only reset while the page still exists.
    if (!alive)
        co_return;
    m_resending = false;
    updateButtons();
}

QCoro::Task<void> AccountSettingsPage::_changeEmail()
{
    const bool emailValid = m_newEmail->validate();
    const bool passwordValid = m_emailPassword->validate();
    // Both fields are validated before the return, so each shows its own message; the busy flag
    // prevents a second submit while one is running.
    if (!emailValid || !passwordValid || m_changingEmail)
        co_return;
    // Named before the co_await: GCC 12 cannot keep a braced list inside one.
    const QList<AuthTextField *> fields { m_newEmail, m_emailPassword };
    // The new address is trimmed, the password sent as typed.
    QCoro::Task<void> request = changeEmailAndRefresh(m_newEmail->text().trimmed(), m_emailPassword->text(), m_auth);
    co_await _submit(
        &AccountSettingsPage::m_changingEmail, std::move(request), fields, &AppLocalizations::changeEmailSuccess);
}

QCoro::Task<void> AccountSettingsPage::_changePassword()
{
    const bool currentValid = m_currentPassword->validate();
    const bool newValid = m_newPassword->validate();
    const bool confirmValid = m_confirmPassword->validate();
    if (!currentValid || !newValid || !confirmValid || m_changingPassword)
        co_return;
    const QList<AuthTextField *> fields { m_currentPassword, m_newPassword, m_confirmPassword };
    // The client stays held until its request ends.
    const std::shared_ptr<ApiDataSource> api = sl.get<ApiDataSource>();
    QCoro::Task<void> request = api->changePassword(m_currentPassword->text(), m_newPassword->text());
    co_await _submit(
        &AccountSettingsPage::m_changingPassword, std::move(request), fields, &AppLocalizations::changePasswordSuccess);
}

QCoro::Task<void> AccountSettingsPage::_submit(
    bool AccountSettingsPage::*busy, QCoro::Task<void> request, QList<AuthTextField *> fields, CatalogueText done)
{
    QPointer<AccountSettingsPage> alive(this);
    // busy selects which flag this run sets and clears: m_changingEmail or m_changingPassword.
    this->*busy = true;
    updateButtons();
    try {
        co_await std::move(request);
        if (alive) {
            // Fields are cleared only on success.
            for (AuthTextField *field : fields)
                field->edit()->clear();
            // done is the success text of the form, e.g. changeEmailSuccess, translated at the
            // time it is shown.
            showTransientBar(this, translated(done), { TransientBarKind::Success });
        }
    } catch (const std::exception &e) {
        // A refused request shows the backend's text; a reply that cannot be read, a generic error. The
        // fields keep what was typed.
        if (alive)
            showTransientBar(this,
                isRequestFailure(e) ? failureText(e, currentTexts().somethingWentWrong())
                                    : currentTexts().somethingWentWrong(),
                { TransientBarKind::Error });
    }
    if (!alive)
        co_return;
    // The flag is reset on success and failure alike, but only while the page still exists.
    this->*busy = false;
    updateButtons();
}

} // namespace moxil
