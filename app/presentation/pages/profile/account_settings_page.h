#pragma once

// The account's e-mail address and its confirmation, a new confirmation e-mail, and the e-mail and password
// changes ("/profile/account", or on the right-hand panel). The card follows the signed-in state holder; the
// check asks it to refresh the user and waits for the refresh's end, success or failure (at most
// kRefreshTimeout, should the holder never answer). A failed request
// shows the backend's "error" text; a reply that cannot be read shows a generic error.
//
// Object names: "accountSettingsPage", "accountEmail", "accountEmailStatus", "accountCheck", "accountResend",
// "accountNewEmail", "accountEmailPassword", "accountSaveEmail", "accountCurrentPassword", "accountNewPassword",
// "accountConfirmPassword", "accountSavePassword" (fields' messages: the name and "Error").

#include "presentation/widgets/keep_translated.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <chrono>

class QLabel;
class QPushButton;

namespace moxil {

class AuthBloc;
class AuthTextField;

class AccountSettingsPage : public QWidget {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kRefreshTimeout { 10000 };

    explicit AccountSettingsPage(QWidget *parent = nullptr);

    bool isChecking() const { return m_checking; }
    bool isResending() const { return m_resending; }
    bool isChangingEmail() const { return m_changingEmail; }
    bool isChangingPassword() const { return m_changingPassword; }

    // The text shown for a failed request: the reply's "error", else "Error" (`fallback`).
    static QString failureText(const std::exception &error, const QString &fallback);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void updateButtons();
    QCoro::Task<void> _check();
    QCoro::Task<void> _resend();
    QCoro::Task<void> _changeEmail();
    QCoro::Task<void> _changePassword();
    // Runs a form's `request` under its busy flag; a success clears `fields` and says `done` in a green bar,
    // a failure is said in a red one.
    QCoro::Task<void> _submit(
        bool AccountSettingsPage::*busy, QCoro::Task<void> request, QList<AuthTextField *> fields, CatalogueText done);

    QPointer<AuthBloc> m_auth;
    bool m_checking = false;
    bool m_resending = false;
    bool m_changingEmail = false;
    bool m_changingPassword = false;
    QLabel *m_email = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_statusIcon = nullptr;
    QWidget *m_verifyRow = nullptr;
    QPushButton *m_check = nullptr;
    QPushButton *m_resend = nullptr;
    AuthTextField *m_newEmail = nullptr;
    AuthTextField *m_emailPassword = nullptr;
    QPushButton *m_saveEmail = nullptr;
    AuthTextField *m_currentPassword = nullptr;
    AuthTextField *m_newPassword = nullptr;
    AuthTextField *m_confirmPassword = nullptr;
    QPushButton *m_savePassword = nullptr;
};

} // namespace moxil
