/*
 * Shows a modal notice of a new version that offers a browser download instead of an installation,
 * with its wording picked at build time from the interface language. `texts` chooses the Russian
 * strings for the "ru" code and English for every other code. The constructor then builds the
 * dialog from the shared `updatedialog` pieces: title, explanation, release notes when there are
 * any, and a right-aligned row of buttons. Skip runs the caller's callback and rejects the dialog.
 * Later only rejects it. Download accepts the dialog only after the URL has been handed to the
 * system.
 */
#include "services/update_available_dialog.h"

#include "core/locale/locale_service.h"
#include "platform/url_launcher.h"
#include "services/update_dialog_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace moxil {

namespace {

struct Texts {
    QString title;
    QString firstLine;
    QString skip;
    QString later;
    QString download;
};

Texts texts(const QString &version)
{
    // Any code other than "ru", an empty one included, falls through to the English texts.
    if (LocaleService::currentLanguageCode() == QLatin1String("ru")) {
        return { QStringLiteral("Доступно обновление ") + version,
            QStringLiteral("Moxil не может установить его сам в этой системе. Скачайте новую версию и установите её "
                           "через менеджер пакетов или установщик системы."),
            QStringLiteral("Пропустить"), QStringLiteral("Позже"), QStringLiteral("Скачать") };
    }
    return { QStringLiteral("Update ") + version + QStringLiteral(" available"),
        QStringLiteral("Moxil cannot install it by itself on this system. Download the new version and install it "
                       "with your package manager or the system's installer."),
        QStringLiteral("Skip"), QStringLiteral("Later"), QStringLiteral("Download") };
}

} // namespace

UpdateAvailableDialog::UpdateAvailableDialog(
    QString version, QString releaseNotes, QUrl download, bool required, std::function<void()> onSkip, QWidget *parent)
    : QDialog(parent)
    , m_version(std::move(version))
    , m_download(std::move(download))
    , m_onSkip(required ? nullptr : std::move(onSkip))
{
    setObjectName(QStringLiteral("updateAvailableDialog"));
    setModal(true);
    const Texts t = texts(m_version);
    setWindowTitle(t.title);
    // The name given here must equal the object name of the Download button further down;
    // otherwise no button gets the filled look.
    updatedialog::applyStyle(*this, QStringLiteral("downloadButton"));
    QVBoxLayout *layout = updatedialog::column(*this);
    layout->addWidget(updatedialog::title(t.title, QStringLiteral("updateAvailableTitle"), this));
    auto *firstLine = new QLabel(t.firstLine, this);
    firstLine->setObjectName(QStringLiteral("updateAvailableFirstLine"));
    firstLine->setWordWrap(true);
    layout->addWidget(firstLine);
    // An empty notes string adds no label at all, so the layout leaves no extra gap for it.
    if (!releaseNotes.isEmpty())
        layout->addWidget(updatedialog::notes(releaseNotes, QStringLiteral("updateAvailableNotes"), this));

    QHBoxLayout *buttons = updatedialog::buttonRow();
    // `m_onSkip` is empty for a required update and also when the caller passed no callback, so
    // the Skip button exists only when both allow it.
    if (m_onSkip) {
        connect(updatedialog::button(t.skip, QStringLiteral("skipButton"), false, *buttons, *this),
            &QPushButton::clicked, this, [this] {
                m_onSkip();
                done(QDialog::Rejected);
            });
    }
    connect(updatedialog::button(t.later, QStringLiteral("laterButton"), false, *buttons, *this), &QPushButton::clicked,
        this, [this] { done(QDialog::Rejected); });
    // If `UrlLauncher::launch` reports failure, the dialog stays open, and the user can try again
    // or close it with another button.
    connect(updatedialog::button(t.download, QStringLiteral("downloadButton"), true, *buttons, *this),
        &QPushButton::clicked, this, [this] {
            // The browser downloads the file; the dialog has done its part.
            if (UrlLauncher::launch(m_download))
                done(QDialog::Accepted);
        });
    layout->addLayout(buttons);

    // The width is fixed at 440, and the height comes from the finished layout's size hint, so
    // this must run after every widget has been added.
    resize(440, sizeHint().height());
}

} // namespace moxil
