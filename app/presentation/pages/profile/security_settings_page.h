#pragma once

// The account's login sessions, one per signed-in device ("/profile/security", or on the right-hand panel),
// with the system name each client sent; any other session can be ended, or all of them at once after a
// confirmation. The current session is never offered for ending.
//
// Object names: "securitySettingsPage", "securityRevokeAll", "securitySpinner", "securityError",
// "securityRetry", "securityEmpty", "securitySession<id>", "securityRevoke<id>", "securityCurrentBadge".

#include <QCoroTask>
#include <QWidget>

#include <nlohmann/json.hpp>

class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace moxil {

class SecuritySettingsPage : public QWidget {
    Q_OBJECT

public:
    explicit SecuritySettingsPage(QWidget *parent = nullptr);

    const nlohmann::json &sessions() const { return m_sessions; }
    bool isLoading() const { return m_loading; }

    // The tile's icon for an "os" text, compared in lower case.
    static QString deviceIcon(const QString &os);
    // "—" for a missing value, the local time in the interface language for a readable one, else the text.
    static QString sessionTime(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> _load();
    QCoro::Task<void> _revoke(qint64 id);
    QCoro::Task<void> _revokeAll();
    void confirmRevokeAll();
    void render();
    QWidget *sessionTile(const nlohmann::json &session);

    bool m_started = false;
    bool m_loading = true;
    QString m_error;
    nlohmann::json m_sessions = nlohmann::json::array();
    QPushButton *m_revokeAll = nullptr;
    QStackedWidget *m_body = nullptr;
    QVBoxLayout *m_errorHost = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
};

} // namespace moxil
