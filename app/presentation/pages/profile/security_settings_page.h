#pragma once

// The account's login sessions, one per signed-in device ("/profile/security", or on the right-hand panel),
// with the system name each client sent; any other session can be ended, or all of them at once after a
// confirmation. The current session is never offered for ending.
//
// Object names: "securitySettingsPage", "securityRevokeAll", "securitySpinner", "securityError",
// "securityRetry", "securityEmpty", "securitySession<id>", "securityRevoke<id>", "securityCurrentBadge",
// "securityDeviceIcon" (its "iconName" property names the icon). A session without a numeric "id" has no
// revoke button.

#include "presentation/widgets/keep_translated.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

#include <nlohmann/json.hpp>

class QPushButton;

namespace moxil {

class ListStateBody;

class SecuritySettingsPage : public QWidget {
    Q_OBJECT

public:
    explicit SecuritySettingsPage(QWidget *parent = nullptr);

    const nlohmann::json &sessions() const { return m_sessions; }
    bool isLoading() const;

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
    // Runs the ending `request`, then loads the list again and says `done`; a refusal is shown in a bar.
    QCoro::Task<void> _endSessions(std::function<QCoro::Task<void>()> request, CatalogueText done);
    void confirmRevokeAll();
    void render();
    QList<QWidget *> sessionTiles();
    QWidget *sessionTile(const nlohmann::json &session);

    bool m_started = false;
    nlohmann::json m_sessions = nlohmann::json::array();
    QPushButton *m_revokeAll = nullptr;
    ListStateBody *m_body = nullptr;
};

} // namespace moxil
