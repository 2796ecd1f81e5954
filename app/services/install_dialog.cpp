/*
 * Builds a modal dialog from the version, notes and installer path, with texts chosen once from
 * the interface language. The layout holds a title, a scrollable body with an instruction line and
 * the notes, and a row of buttons. The buttons call into the InstallerActions copied from the
 * service. Install runs _runInstaller: verify against the expected publisher, launch, then exit
 * the process through a timer. Skip runs the stored callback and closes, while Later only closes.
 * For a required update, the close button, Escape and both dismissing buttons are gone.
 */
#include "services/install_dialog.h"

#include "core/locale/locale_service.h"
#include "platform/url_launcher.h"
#include "services/update_dialog_parts.h"

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace moxil {

namespace {

struct Texts {
    QString title;
    QString firstLine;
    QString skip;
    QString later;
    QString install;
};

// The language is read when the dialog is built; changing it later does not retranslate an open
// dialog.
Texts texts(const QString &version)
{
    if (LocaleService::currentLanguageCode() == QLatin1String("ru")) {
        return { QStringLiteral("Обновление ") + version + QStringLiteral(" готово к установке"),
            QStringLiteral("Установка займёт меньше минуты. Приложение перезапустится."), QStringLiteral("Пропустить"),
            QStringLiteral("Позже"), QStringLiteral("Установить сейчас") };
    }
    return { QStringLiteral("Update ") + version + QStringLiteral(" ready to install"),
        QStringLiteral("Installation takes less than a minute. The app will restart."), QStringLiteral("Skip"),
        QStringLiteral("Later"), QStringLiteral("Install now") };
}

// The delay lets the installer's start finish before the process asks the event loop to exit.
constexpr int kExitDelayMs = 300;

} // namespace

InstallDialog::InstallDialog(QString version, QString releaseNotes, QString installerPath, bool required,
    std::function<void()> onSkip, AppUpdateService::InstallerActions actions, QWidget *parent)
    : QDialog(parent)
    , m_version(std::move(version))
    , m_releaseNotes(std::move(releaseNotes))
    , m_installerPath(std::move(installerPath))
    , m_required(required)
    , m_onSkip(required ? nullptr : std::move(onSkip))
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("installDialog"));
    setModal(true);
    const Texts t = texts(m_version);
    setWindowTitle(t.title);
    // Hiding the close button works together with the reject override to keep a required dialog
    // open.
    if (m_required)
        setWindowFlag(Qt::WindowCloseButtonHint, false);
    updatedialog::applyStyle(*this, QStringLiteral("installButton"));
    QVBoxLayout *layout = updatedialog::column(*this);
    layout->addWidget(updatedialog::title(t.title, QStringLiteral("installDialogTitle"), this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("installDialogContent"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *firstLine = new QLabel(t.firstLine, content);
    firstLine->setObjectName(QStringLiteral("installDialogFirstLine"));
    firstLine->setWordWrap(true);
    column->addWidget(firstLine);
    // Without notes, the spacing and the notes widget are left out.
    if (!m_releaseNotes.isEmpty()) {
        column->addSpacing(12);
        column->addWidget(updatedialog::notes(m_releaseNotes, QStringLiteral("installDialogNotes"), content));
    }
    column->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    QHBoxLayout *buttons = updatedialog::buttonRow();
    if (!m_required) {
        // Skip stores the choice and then closes. done() bypasses the reject override, which only
        // matters for required updates, and those have no skip button.
        connect(updatedialog::button(t.skip, QStringLiteral("skipButton"), false, *buttons, *this),
            &QPushButton::clicked, this, [this] {
                if (m_onSkip)
                    m_onSkip();
                done(QDialog::Rejected);
            });
        connect(updatedialog::button(t.later, QStringLiteral("laterButton"), false, *buttons, *this),
            &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    }
    // The result is ignored: on failure the dialog simply stays open for another try.
    connect(updatedialog::button(t.install, QStringLiteral("installButton"), true, *buttons, *this),
        &QPushButton::clicked, this, [this] { _runInstaller(); });
    layout->addLayout(buttons);

    // The width is fixed at 440, and the height follows the laid-out content.
    resize(440, sizeHint().height());
}

void InstallDialog::reject()
{
    // Escape and the window's close button both come here, so a required dialog can only end
    // through a successful install.
    if (m_required)
        return;
    QDialog::reject();
}

bool InstallDialog::_runInstaller()
{
    // A missing verifier counts as Unavailable, which never runs the file.
    const AppUpdateService::Verification verdict = m_actions.verify
        ? m_actions.verify(m_installerPath, AppUpdateService::expectedPublisher())
        : AppUpdateService::Verification::Unavailable;
    if (verdict != AppUpdateService::Verification::Verified) {
        // A file that failed the check is never run; it goes so the next start downloads a fresh one. Without
        // a check on this system the file is only kept.
        if (verdict == AppUpdateService::Verification::Refused && QFile::exists(m_installerPath))
            QFile::remove(m_installerPath);
        return false;
    }
    // If the launch fails, the file is handed to the system's default handler when one exists. The
    // dialog still reports failure and stays open.
    if (!m_actions.launch || !m_actions.launch(m_installerPath)) {
        const QUrl file = QUrl::fromLocalFile(m_installerPath);
        if (UrlLauncher::canLaunch(file))
            UrlLauncher::launch(file);
        return false;
    }
    // The installer replaces this program's files: leave quickly, once it has started.
    const AppUpdateService::ProcessExit exit = m_actions.exit;
    // The application object is the timer's context, so the timer survives the dialog's deletion.
    QTimer::singleShot(kExitDelayMs, QCoreApplication::instance(), [exit] {
        if (exit)
            exit(0);
    });
    return true;
}

} // namespace moxil
