/*
 * Checks for a newer desktop build once and offers it through a dialog. checkForUpdate fetches the
 * manifest with a client of its own, then readEntry picks the running system's entry. It stops
 * unless that build is higher than the running one, the version was not skipped and the context
 * widget is still on screen. _runDesktopUpdateFlow then branches on whether a verifier was
 * installed. Without one it shows the browser-download dialog. With one it has _downloadInstaller
 * fetch into the cache folder and opens an InstallDialog holding a copy of m_actions. Failures end
 * the check quietly: thrown errors are caught in checkForUpdate, and the download reports them as
 * an empty result.
 */
#include "services/app_update_service.h"

#include "core/constants/api_config.h"
#include "core/di/provider.h"
#include "core/locale/locale_service.h"
#include "core/utils/later_deleter.h"
#include "core/utils/live_replies.h"
#include "platform/package_info.h"
#include "platform/preferences.h"
#include "services/install_dialog.h"
#include "services/update_available_dialog.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <memory>

namespace moxil {

namespace {

using nlohmann::json;

// setTransferTimeout aborts a reply when no bytes move for this long, so a stalled manifest
// request gives up after 5 s.
constexpr int kManifestTimeoutMs = 5000;
// The connect limit is enforced by a single-shot timer that is stopped when the response headers
// arrive. After that only the 600 s inactivity limit applies.
constexpr int kDownloadConnectTimeoutMs = 10'000;
constexpr int kDownloadReceiveTimeoutMs = 600'000;

// The defaults stand for absent fields: build 0 is never newer than a running build, and an empty
// url makes checkForUpdate offer nothing.
struct ManifestEntry {
    qint64 build = 0;
    QString version;
    bool required = false;
    QString url;
};

// A member that is present and not null.
const json *member(const json &object, const char *key)
{
    // A null value counts as absent, so "required": null behaves like a missing key and keeps the
    // default.
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

// The running system's entry; absent when the manifest lacks it or a field has the wrong kind.
std::optional<ManifestEntry> readEntry(const json &manifest, const QString &platform)
{
    const json *platforms = member(manifest, "platforms");
    if (!platforms || !platforms->is_object())
        return std::nullopt;
    // The lookup is by exact key, so the platform name must match the manifest's spelling.
    const json *entry = member(*platforms, platform.toStdString().c_str());
    if (!entry || !entry->is_object())
        return std::nullopt;

    ManifestEntry result;
    if (const json *build = member(*entry, "build")) {
        // Whole numbers are accepted signed or unsigned; an unsigned value above the largest
        // qint64 rejects the whole entry rather than wrapping negative.
        if (build->is_number_unsigned()) {
            const auto value = build->get<std::uint64_t>();
            if (value > std::uint64_t(std::numeric_limits<qint64>::max()))
                return std::nullopt;
            result.build = qint64(value);
        } else if (build->is_number_integer()) {
            result.build = build->get<qint64>();
        } else if (build->is_number_float()) {
            // A float is truncated toward zero, so 41.9 becomes 41. The ±9.2e18 bound stays just
            // inside qint64's range (about 9.22e18), which keeps the cast defined.
            const double value = std::trunc(build->get<double>());
            if (!std::isfinite(value) || value < -9.2e18 || value > 9.2e18)
                return std::nullopt;
            result.build = qint64(value);
        } else {
            // Any other kind, such as the string "42", rejects the entry instead of falling back
            // to build 0.
            return std::nullopt;
        }
    }
    if (const json *version = member(*entry, "version")) {
        // A field of the wrong kind rejects the whole entry, the same as for build.
        if (!version->is_string())
            return std::nullopt;
        result.version = QString::fromStdString(version->get<std::string>());
    }
    if (const json *required = member(*entry, "required")) {
        if (!required->is_boolean())
            return std::nullopt;
        result.required = required->get<bool>();
    }
    if (const json *url = member(*entry, "url")) {
        if (!url->is_string())
            return std::nullopt;
        result.url = QString::fromStdString(url->get<std::string>());
    }
    return result;
}

bool onScreen(const QPointer<QWidget> &context)
{
    // False both when the widget was deleted (the QPointer is null) and when it exists but is
    // hidden.
    return context && context->isVisible();
}

// A name that stays inside the folder it is joined to.
bool isPlainFileName(const QString &name)
{
    // "setup.exe" passes. "../setup.exe" fails on its '/', and "C:setup.exe" fails on the colon.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

} // namespace

AppUpdateService::AppUpdateService(QObject *parent)
    : QObject(parent)
{
    // Until a host installs a verifier, every check answers Unavailable, so InstallDialog never
    // starts a file.
    m_actions.verify = [](const QString &, const QString &) { return Verification::Unavailable; };
    m_actions.launch = [](const QString &path) { return QProcess::startDetached(path, {}); };
    m_actions.exit = [](int code) { QCoreApplication::exit(code); };
}

AppUpdateService *AppUpdateService::instance()
{
    // The service is never deleted and lives until the process ends.
    static AppUpdateService *service = new AppUpdateService; // for the whole process
    return service;
}

void AppUpdateService::setInstallerVerifier(InstallerVerifier verifier)
{
    // An empty std::function converts to false, so passing none turns the manual browser path back
    // on in _runDesktopUpdateFlow.
    m_canStartInstallers = bool(verifier);
    m_actions.verify = std::move(verifier);
}

void AppUpdateService::setInstallerLauncher(InstallerLauncher launcher)
{
    m_actions.launch = std::move(launcher);
}

void AppUpdateService::setProcessExit(ProcessExit exit)
{
    m_actions.exit = std::move(exit);
}

QString AppUpdateService::manifestUrl()
{
    // Only the origin is kept: a base URL with port 8443 and path /api/v1 gives scheme, host and
    // :8443 followed by /downloads/versions.json.
    const QUrl origin
        = QUrl(ApiConfig::baseUrl())
              .adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    return origin.toString() + QStringLiteral("/downloads/versions.json");
}

QString AppUpdateService::expectedPublisher()
{
    const QString fromEnvironment = qEnvironmentVariable("MOXIL_UPDATE_PUBLISHER").trimmed();
    // A variable holding only spaces trims to empty and falls back to the built-in name.
    return fromEnvironment.isEmpty() ? QStringLiteral("Moxil") : fromEnvironment;
}

QString AppUpdateService::platformKey()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#else
    // This is chosen at compile time, and every system other than Windows and macOS reads the
    // "linux" entry.
    return QStringLiteral("linux");
#endif
}

QString AppUpdateService::installerFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/updates");
}

QCoro::Task<void> AppUpdateService::checkForUpdate(QWidget *context)
{
    // The flag is set before the first suspension, so an overlapping call returns at once. It
    // stays set after a failure, so only a new process checks again.
    if (_checked)
        co_return;
    _checked = true;

    // The QPointers become null if the service or the widget is deleted while the coroutine is
    // suspended, and each is re-checked after resuming.
    QPointer<AppUpdateService> self(this);
    QPointer<QWidget> target(context);
    try {
        std::optional<json> manifest = co_await _fetchManifest();
        // An empty manifest means a status other than 200, unparsable JSON or a top level that is
        // not an object.
        if (!self || !manifest)
            co_return;
        const std::optional<ManifestEntry> entry = readEntry(*manifest, platformKey());
        if (!entry || entry->url.isEmpty())
            co_return;

        bool isNumber = false;
        // A running build number that is not decimal counts as 0. With running "57", a published
        // build 58 goes on, while 57 or lower stops.
        qint64 runningBuild = PackageInfo::buildNumber().toLongLong(&isNumber, 10);
        if (!isNumber)
            runningBuild = 0;
        if (runningBuild >= entry->build)
            co_return;

        // A stored skip only applies to optional updates; a required one is offered again even
        // after the user skipped that version.
        if (!entry->required && Preferences::getString(skippedVersionKey) == entry->version)
            co_return;
        // Without a visible widget there is no window to parent a dialog to.
        if (!onScreen(target))
            co_return;

        // This can throw on a malformed release_notes, which ends the check through the catch
        // below.
        QString notes = _resolveNotes(*manifest, LocaleService::currentLanguageCode());
        QCoro::Task<void> flow
            = _runDesktopUpdateFlow(target, std::move(notes), entry->required, entry->version, entry->url);
        // The network error thrown by _fetchManifest also lands in this catch.
        co_await std::move(flow);
    } catch (...) {
        // Silent by design: the next start tries again.
    }
}

QCoro::Task<std::optional<json>> AppUpdateService::_fetchManifest()
{
    // A client of its own: no bearer token, no sign-out on 401. Both go from the event loop: this coroutine
    // ends inside the reply's `finished`.
    const std::unique_ptr<QNetworkAccessManager, LaterDeleter> manager(new QNetworkAccessManager);
    // The Accept header asks for JSON; the transfer timeout bounds a stalled response.
    QNetworkRequest request { QUrl(manifestUrl()) };
    request.setRawHeader("Accept", "application/json");
    request.setTransferTimeout(kManifestTimeoutMs);
    const std::unique_ptr<QNetworkReply, LaterDeleter> reply(manager->get(request));
    const LiveReply live(reply.get());
    co_await reply.get();

    // A transport error throws, which checkForUpdate swallows. An HTTP status other than 200 just
    // returns no manifest.
    if (reply->error() != QNetworkReply::NoError)
        throw std::runtime_error("update manifest: " + reply->errorString().toStdString());
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        co_return std::nullopt;
    // With no callback and exceptions turned off, invalid JSON yields a discarded value instead of
    // throwing.
    json body = json::parse(reply->readAll().toStdString(), nullptr, false);
    if (body.is_discarded() || !body.is_object())
        co_return std::nullopt;
    co_return body;
}

QString AppUpdateService::_resolveNotes(const json &manifest, const QString &languageCode)
{
    // Absent notes give empty text. A non-object value throws and aborts the whole check, unlike a
    // bad platform entry.
    const json *notes = member(manifest, "release_notes");
    if (!notes)
        return {};
    if (!notes->is_object())
        throw std::runtime_error("update manifest: release_notes is not an object");
    // Fallback order: the interface language, then "en", then empty. For example, "de" with only
    // "en" present shows the English notes.
    const json *entry = member(*notes, languageCode.toStdString().c_str());
    if (!entry)
        entry = member(*notes, "en");
    if (!entry)
        return {};
    if (!entry->is_string())
        throw std::runtime_error("update manifest: release notes are not text");
    return QString::fromStdString(entry->get<std::string>());
}

QCoro::Task<void> AppUpdateService::_runDesktopUpdateFlow(
    QWidget *context, QString notes, bool required, QString version, QString url)
{
    QPointer<AppUpdateService> self(this);
    QPointer<QWidget> target(context);
    // This flag was set by setInstallerVerifier and picks between the browser path and the
    // download.
    if (!m_canStartInstallers) {
        // Nothing here could start an installer: no download, and no install button that would do nothing.
        _offerManualUpdate(target, notes, required, version, url);
        co_return;
    }
    // Only "ru" gets Russian text; every other language gets English.
    const bool russian = LocaleService::currentLanguageCode() == QLatin1String("ru");
    if (target) {
        const QString text = russian ? QStringLiteral("Загружается обновление ") + version + QChar(0x2026)
                                     : QStringLiteral("Downloading update ") + version + QChar(0x2026);
        emit downloadStarted(target, text);
    }

    QCoro::Task<std::optional<QString>> download = _downloadInstaller(url, version);
    const std::optional<QString> installer = co_await std::move(download);
    // Each condition is re-checked after the long suspension: the service may be gone, the
    // download may have failed, or the widget may be hidden or deleted.
    if (!self || !installer || !onScreen(target))
        co_return;

    std::function<void()> onSkip;
    // A required update has no skip callback, so nothing is ever stored for it.
    if (!required)
        onSkip = [version] { _persistSkip(version); };
    // The dialog is parented to the context's top-level window and gets its own copy of m_actions,
    // so setters called later do not change an open dialog.
    auto *dialog
        = new InstallDialog(version, notes, *installer, required, std::move(onSkip), m_actions, target->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A window of its own above the root: lookups from it continue where the check was started.
    setLookupOpener(dialog, target);
    // open() shows the dialog window-modally and returns at once, so this coroutine ends without
    // waiting for the user.
    dialog->open();
}

void AppUpdateService::_offerManualUpdate(
    QWidget *context, const QString &notes, bool required, const QString &version, const QString &url)
{
    // The checks match _downloadInstaller's. An address that is not http(s) or has no host shows
    // nothing at all.
    const QUrl address(url, QUrl::StrictMode);
    // Opened in the browser: only web addresses.
    if (!context || !address.isValid()
        || (address.scheme() != QLatin1String("https") && address.scheme() != QLatin1String("http"))
        || address.host().isEmpty())
        return;
    std::function<void()> onSkip;
    if (!required)
        onSkip = [version] { _persistSkip(version); };
    // The parsed address is handed over, not the raw string.
    auto *dialog = new UpdateAvailableDialog(version, notes, address, required, std::move(onSkip), context->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

QCoro::Task<std::optional<QString>> AppUpdateService::_downloadInstaller(QString url, QString version)
{
    try {
        const QUrl address(url, QUrl::StrictMode);
        // Only web addresses: a manifest must not make the program copy local files around.
        if (!address.isValid()
            || (address.scheme() != QLatin1String("https") && address.scheme() != QLatin1String("http"))
            || address.host().isEmpty())
            co_return std::nullopt;
        // The decoded last segment is checked, so an encoded "%2F" that decodes to '/' is
        // rejected. A URL ending in '/' gives an empty segment and is also rejected.
        const QString segment = address.fileName(QUrl::FullyDecoded);
        if (!isPlainFileName(segment))
            co_return std::nullopt;
        // The version is part of the name, so a file left from another version is never taken for this one.
        const QString fileName = version.isEmpty() ? segment : version + QLatin1Char('-') + segment;
        if (!isPlainFileName(fileName))
            co_return std::nullopt;

        const QString folder = installerFolder();
        if (!QDir().mkpath(folder))
            co_return std::nullopt;
        const QString targetPath = folder + QLatin1Char('/') + fileName;
        const QFileInfo existing(targetPath);
        // A non-empty file already under the final name is reused without downloading. A zero-byte
        // one is downloaded again and replaced below.
        if (existing.isFile() && existing.size() > 0)
            co_return targetPath;

        // The data is written under a ".part" name so an interrupted download never carries the
        // final name. Any stale part file is removed first.
        const QString partPath = targetPath + QStringLiteral(".part");
        QFile::remove(partPath);
        auto part = std::make_unique<QFile>(partPath);
        if (!part->open(QIODevice::WriteOnly))
            co_return std::nullopt;

        // Both go from the event loop: this coroutine ends inside the reply's `finished`.
        const std::unique_ptr<QNetworkAccessManager, LaterDeleter> manager(new QNetworkAccessManager);
        QNetworkRequest request(address);
        request.setTransferTimeout(kDownloadReceiveTimeoutMs);
        const std::unique_ptr<QNetworkReply, LaterDeleter> reply(manager->get(request));
        bool writeFailed = false;
        QFile *file = part.get();
        QNetworkReply *raw = reply.get();
        // Each chunk is written as it arrives. A short write only sets the flag: the transfer goes
        // on and is discarded at the end.
        QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, file, &writeFailed] {
            const QByteArray chunk = raw->readAll();
            if (file->write(chunk) != chunk.size())
                writeFailed = true;
        });
        // The connection must be up within the connect time-out; after that only the receive time-out counts.
        QTimer connectGuard;
        connectGuard.setSingleShot(true);
        // Aborting sets an error on the reply, which makes the completeness check below fail.
        QObject::connect(&connectGuard, &QTimer::timeout, raw, &QNetworkReply::abort);
        // metaDataChanged fires when the response headers arrive, which ends the connect deadline.
        QObject::connect(raw, &QNetworkReply::metaDataChanged, &connectGuard, &QTimer::stop);
        connectGuard.start(kDownloadConnectTimeoutMs);

        const LiveReply live(raw);
        co_await raw;
        connectGuard.stop();
        // This picks up bytes still buffered after the last readyRead.
        const QByteArray rest = raw->readAll();
        if (file->write(rest) != rest.size())
            writeFailed = true;
        // Everything must hold for the file to be kept: a 404, a failed write, a failed flush or
        // an empty body each discard the part file.
        const bool complete = raw->error() == QNetworkReply::NoError
            && raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200 && !writeFailed && file->flush()
            && file->size() > 0;
        file->close();
        if (!complete) {
            QFile::remove(partPath);
            co_return std::nullopt;
        }
        // QFile::rename does not overwrite an existing file, so an empty leftover under the target
        // name must go first.
        QFile::remove(targetPath); // an empty leftover
        if (!QFile::rename(partPath, targetPath)) {
            QFile::remove(partPath);
            co_return std::nullopt;
        }
        co_return targetPath;
    } catch (...) {
        // Any exception becomes a plain failure, so the caller only ever sees an empty result.
        co_return std::nullopt;
    }
}

void AppUpdateService::_persistSkip(const QString &version)
{
    // Later starts compare this string with the manifest's version in checkForUpdate.
    Preferences::setString(skippedVersionKey, version);
}

} // namespace moxil
