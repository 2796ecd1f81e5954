#include "services/update_available_dialog.h"

#include "core/locale/locale_service.h"
#include "platform/url_launcher.h"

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
    setStyleSheet(QStringLiteral(
        "QPushButton { border: none; border-radius: 10px; padding: 8px 16px; background: transparent;"
        " color: palette(highlight); }"
        "QPushButton:hover { background: palette(midlight); }"
        "QPushButton#downloadButton { background: palette(highlight); color: palette(highlighted-text); }"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);

    auto *title = new QLabel(t.title, this);
    title->setObjectName(QStringLiteral("updateAvailableTitle"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    title->setFont(titleFont);
    title->setWordWrap(true);
    layout->addWidget(title);

    auto *firstLine = new QLabel(t.firstLine, this);
    firstLine->setObjectName(QStringLiteral("updateAvailableFirstLine"));
    firstLine->setWordWrap(true);
    layout->addWidget(firstLine);
    if (!releaseNotes.isEmpty()) {
        auto *notes = new QLabel(releaseNotes, this);
        notes->setObjectName(QStringLiteral("updateAvailableNotes"));
        notes->setWordWrap(true);
        notes->setTextFormat(Qt::PlainText);
        QFont notesFont = notes->font();
        notesFont.setPixelSize(13);
        notes->setFont(notesFont);
        layout->addWidget(notes);
    }

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    if (m_onSkip) {
        auto *skip = new QPushButton(t.skip, this);
        skip->setObjectName(QStringLiteral("skipButton"));
        skip->setAutoDefault(false);
        connect(skip, &QPushButton::clicked, this, [this] {
            m_onSkip();
            done(QDialog::Rejected);
        });
        buttons->addWidget(skip);
    }
    auto *later = new QPushButton(t.later, this);
    later->setObjectName(QStringLiteral("laterButton"));
    later->setAutoDefault(false);
    connect(later, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    buttons->addWidget(later);
    auto *get = new QPushButton(t.download, this);
    get->setObjectName(QStringLiteral("downloadButton"));
    get->setDefault(true);
    connect(get, &QPushButton::clicked, this, [this] {
        // The browser downloads the file; the dialog has done its part.
        if (UrlLauncher::launch(m_download))
            done(QDialog::Accepted);
    });
    buttons->addWidget(get);
    layout->addLayout(buttons);

    resize(440, sizeHint().height());
}

} // namespace moxil
