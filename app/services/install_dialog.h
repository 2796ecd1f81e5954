#pragma once

// The dialog that offers a downloaded update. Its texts are fixed in Russian (when the interface language is
// "ru") and English. A required update shows the install button alone and cannot be dismissed.

#include "services/app_update_service.h"

#include <QDialog>

#include <functional>

namespace moxil {

class InstallDialog : public QDialog {
    Q_OBJECT

public:
    InstallDialog(QString version, QString releaseNotes, QString installerPath, bool required,
        std::function<void()> onSkip, AppUpdateService::InstallerActions actions, QWidget *parent = nullptr);

    const QString &version() const { return m_version; }
    const QString &releaseNotes() const { return m_releaseNotes; }
    const QString &installerPath() const { return m_installerPath; }
    bool required() const { return m_required; }

    // Verifies and starts the installer, then ends the process with 0 after 300 ms. Returns false, with the
    // dialog left open, when the installer was not started: unverified (a refused file is deleted), or the
    // start failed (then the system's default action for the file is tried).
    bool _runInstaller();

public slots:
    void reject() override; // Escape and the window's close button; ignored for a required update

private:
    QString m_version;
    QString m_releaseNotes;
    QString m_installerPath;
    bool m_required = false;
    std::function<void()> m_onSkip;
    AppUpdateService::InstallerActions m_actions;
};

} // namespace moxil
