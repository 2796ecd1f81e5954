#pragma once

// The dialog that tells of an update on a system where the program cannot install one itself (Linux, macOS:
// no code-signing check, so no installer is ever started). It offers what the user can do instead: download
// the new version in the browser and install it with the system's package manager or installer. Like the
// install dialog, its texts are fixed in Russian (interface language "ru") and English. It can always be
// closed, a required update included: nothing in the program could install it.

#include <QDialog>
#include <QUrl>

#include <functional>

namespace moxil {

class UpdateAvailableDialog : public QDialog {
    Q_OBJECT

public:
    // `download` is the installer's web address; `onSkip` is absent for a required update.
    UpdateAvailableDialog(QString version, QString releaseNotes, QUrl download, bool required,
        std::function<void()> onSkip, QWidget *parent = nullptr);

    const QString &version() const { return m_version; }
    const QUrl &download() const { return m_download; }

private:
    QString m_version;
    QUrl m_download;
    std::function<void()> m_onSkip;
};

} // namespace moxil
