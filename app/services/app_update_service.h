#pragma once

// Self-update of the desktop application. Once per process, after the first frame, the service reads the
// update manifest ("<backend origin>/downloads/versions.json"), and when the running system's entry
// ("windows", "linux" or "macos") publishes a newer build it downloads the installer into the per-user cache
// folder and offers to install it. Every failure on the way is silent; the next start tries again.
//
// An installer is started only after the system's code-signing check accepted it (Authenticode on Windows,
// installed by the desktop host through setInstallerVerifier). Where the system has no such check (Linux,
// macOS) nothing could ever be started, so nothing is downloaded and no install button is offered: a dialog
// tells of the update and offers to download it in the browser, to be installed with the system's own tools.

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>

class QWidget;

namespace moxil {

class AppUpdateService : public QObject {
    Q_OBJECT

public:
    enum class Verification {
        Verified, // signed by the expected publisher
        Refused, // missing, unsigned, tampered or signed by someone else
        Unavailable, // the system has no check: the file cannot be trusted, but is kept
    };
    using InstallerVerifier = std::function<Verification(const QString &path, const QString &publisher)>;
    using InstallerLauncher = std::function<bool(const QString &path)>; // starts detached, no arguments
    using ProcessExit = std::function<void(int code)>;

    // What the install button needs; the defaults are the system's.
    struct InstallerActions {
        InstallerVerifier verify;
        InstallerLauncher launch;
        ProcessExit exit;
    };

    explicit AppUpdateService(QObject *parent = nullptr);
    static AppUpdateService *instance();

    // Runs at most once per service; later and overlapping calls return at once. Never fails.
    QCoro::Task<void> checkForUpdate(QWidget *context);

    // The system's code-signing check; without one the service offers the manual way only.
    void setInstallerVerifier(InstallerVerifier verifier);
    bool canStartInstallers() const { return m_canStartInstallers; }
    void setInstallerLauncher(InstallerLauncher launcher);
    void setProcessExit(ProcessExit exit);
    const InstallerActions &installerActions() const { return m_actions; }

    // "<scheme>://<host>[:port]/downloads/versions.json" from the API base URL.
    static QString manifestUrl();
    // The signer the installer must carry: MOXIL_UPDATE_PUBLISHER, else "Moxil".
    static QString expectedPublisher();
    // The manifest entry of the running system.
    static QString platformKey();
    // Where installers are downloaded: "<per-user cache folder>/updates".
    static QString installerFolder();

    static inline const QString skippedVersionKey = QStringLiteral("update_skipped_version");

signals:
    // An installer download starts; the application shows the text over the context (its transient bar).
    void downloadStarted(QWidget *context, const QString &text);

private:
    QCoro::Task<std::optional<nlohmann::json>> _fetchManifest();
    static QString _resolveNotes(const nlohmann::json &manifest, const QString &languageCode);
    QCoro::Task<void> _runDesktopUpdateFlow(
        QWidget *context, QString notes, bool required, QString version, QString url);
    QCoro::Task<std::optional<QString>> _downloadInstaller(QString url, QString version);
    static void _offerManualUpdate(
        QWidget *context, const QString &notes, bool required, const QString &version, const QString &url);
    static void _persistSkip(const QString &version);

    bool _checked = false;
    bool m_canStartInstallers = false;
    InstallerActions m_actions;
};

} // namespace moxil
