/*
 * Loads the colour-emoji font file into Qt's application font database at most once per process,
 * deferred to the event loop. scheduleLoad moves the shared state from None to Scheduled and
 * queues load, which proceeds only from Scheduled, reads the file named by fontPath, registers it
 * and ends in Loaded or Failed. Failures inside load are thrown as std::runtime_error and caught
 * at its end to be logged. resetForTesting returns everything to None so tests can load again.
 */
#include "core/theme/emoji_font_loader.h"
#include "core/utils/log_categories.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QTimer>
#include <QWidget>

#include <stdexcept>

namespace moxil {

namespace {

// Order: None, Scheduled, Running, then Loaded or Failed; only resetForTesting goes back to None,
// so a failed load is never retried.
enum class LoadState { None, Scheduled, Running, Loaded, Failed };

LoadState g_state = LoadState::None;
int g_reads = 0;
QString g_pathOverride;

constexpr auto systemFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

void load()
{
    // A pending or finished load is the one load of this process.
    if (g_state != LoadState::Scheduled)
        return;
    g_state = LoadState::Running;
    const QString path = EmojiFontLoader::fontPath();
    try {
        QFile file(path);
        // Counted before the open, so a file that cannot be opened still counts as one read.
        ++g_reads;
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()).toStdString());
        const QByteArray bytes = file.readAll();
        // A negative id means Qt could not register the bytes as a font; each failure check throws
        // to the one catch below.
        const int id = QFontDatabase::addApplicationFontFromData(bytes);
        if (id < 0)
            throw std::runtime_error(QStringLiteral("%1 is not a usable font").arg(path).toStdString());
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty())
            throw std::runtime_error(QStringLiteral("%1 holds no font family").arg(path).toStdString());
        // A shipped file of another family name still answers to the name the themes ask for.
        if (!families.contains(QLatin1String(EmojiFontLoader::familyName)))
            QFont::insertSubstitution(QLatin1String(EmojiFontLoader::familyName), families.first());
        g_state = LoadState::Loaded;
        // Lay out text that fell back before the family existed.
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            for (QWidget *widget : QApplication::topLevelWidgets())
                widget->update();
        }
    } catch (const std::exception &e) {
        g_state = LoadState::Failed;
        qCDebug(platformLog).noquote() << QStringLiteral("EmojiFontLoader: failed to load %1: %2")
                                  .arg(QLatin1String(EmojiFontLoader::familyName), QString::fromUtf8(e.what()));
    }
}

} // namespace

void EmojiFontLoader::scheduleLoad()
{
    if (g_state != LoadState::None)
        return;
    g_state = LoadState::Scheduled;
    // Runs once the events queued now (the first paint among them) are handled.
    QTimer::singleShot(0, QCoreApplication::instance(), &load);
}

bool EmojiFontLoader::isLoaded()
{
    return g_state == LoadState::Loaded;
}

int EmojiFontLoader::readCount()
{
    return g_reads;
}

QString EmojiFontLoader::fontPath()
{
    // Lookup order: test override, shipped copy beside the executable, then the fixed system path,
    // returned even if absent; load's open then fails and logs.
    if (!g_pathOverride.isEmpty())
        return g_pathOverride;
    const QString shipped = QCoreApplication::applicationDirPath() + QStringLiteral("/assets/fonts/NotoColorEmoji.ttf");
    if (QFileInfo::exists(shipped))
        return shipped;
    return QString::fromLatin1(systemFont);
}

void EmojiFontLoader::resetForTesting(const QString &fontPath)
{
    g_state = LoadState::None;
    g_reads = 0;
    g_pathOverride = fontPath;
}

} // namespace moxil
