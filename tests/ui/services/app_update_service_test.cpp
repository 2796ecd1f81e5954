// Self-update against a manifest and an installer served on loopback.
#include "services/app_update_service.h"
#include "services/install_dialog.h"
#include "services/update_available_dialog.h"

#include "core/locale/locale_service.h"
#include "platform/package_info.h"
#include "platform/preferences.h"
#include "platform/url_launcher.h"
#include "presentation/widgets/transient_bar.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using moxil::AppUpdateService;
using moxil::InstallDialog;
using moxil::UpdateAvailableDialog;
using nlohmann::json;

namespace {

// Route the installer is served from; entry() puts it in every manifest entry, and
// expectedInstaller() expects the saved file to be named by its last segment with the version in
// front.
constexpr const char *kInstallerPath = "/files/MoxilSetup.exe";
// The installer's body; tests read the saved file back and compare it with these bytes to prove
// the download was written in full.
const QByteArray kInstallerBytes = QByteArrayLiteral("MZ installer bytes");

// The build of the running program as a number; tests add or subtract 1 to make a manifest entry
// newer than it, equal to it, or older.
qint64 runningBuild()
{
    return moxil::PackageInfo::buildNumber().toLongLong();
}

// The manifest and installer host: answers what the test put in place and counts what was asked for.
class UpdateServer {
public:
    UpdateServer()
    {
        // Each handler bumps its counter before answering and reads the public body and status
        // fields at request time. A test can therefore change the answer between checks without a
        // new server, and can assert, for example, zero installer requests when a complete
        // download is reused.
        m_server.route(QStringLiteral("/downloads/versions.json"), [this] {
            ++manifestRequests;
            return QHttpServerResponse("application/json", manifestBody, manifestStatus);
        });
        m_server.route(QString::fromLatin1(kInstallerPath), [this] {
            ++installerRequests;
            return QHttpServerResponse("application/octet-stream", installerBody, installerStatus);
        });
        // Listening without a port picks a free one; on failure the port stays 0, which SetUp
        // rejects through origin().
        m_port = m_server.listen(QHostAddress::LocalHost);
    }

    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QString installerUrl() const { return origin() + QString::fromLatin1(kInstallerPath); }
    // Stores the serialized manifest as the next answer; the status field is left as it is.
    void setManifest(const json &manifest) { manifestBody = QByteArray::fromStdString(manifest.dump()); }

    // An empty object, so a check made before any test manifest is set finds no entry.
    QByteArray manifestBody = "{}";
    QHttpServerResponse::StatusCode manifestStatus = QHttpServerResponse::StatusCode::Ok;
    QByteArray installerBody = kInstallerBytes;
    QHttpServerResponse::StatusCode installerStatus = QHttpServerResponse::StatusCode::Ok;
    // Counters are never reset by the server itself; tests that reuse it across cases zero them
    // first.
    int manifestRequests = 0;
    int installerRequests = 0;

private:
    QHttpServer m_server;
    quint16 m_port = 0;
};

class AppUpdateServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A port of 0 would mean the server failed to listen, and every request in the test would
        // then go nowhere.
        ASSERT_NE(server.origin(), QStringLiteral("http://127.0.0.1:0"));
        // Test programs run in parallel: each test gets its own cache folder and preferences.
        ASSERT_TRUE(isolated.isValid());
        // The previous value is saved so TearDown can restore it, or unset it if it was absent.
        savedCacheHome = qgetenv("XDG_CACHE_HOME");
        // The installer folder follows the cache location, so this moves all downloads under the
        // temporary folder.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(isolated.path() + QStringLiteral("/cache")));
        // Native user-scope settings go under the temporary folder, so a skipped version stored by
        // one test never reaches the real profile or another test.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, isolated.path() + QStringLiteral("/config"));
        // Guards the removals below and in TearDown: they may only ever delete inside the
        // temporary folder.
        ASSERT_TRUE(AppUpdateService::installerFolder().startsWith(isolated.path()));
        savedBaseUrl = qgetenv("MOXIL_API_BASE_URL");
        // The backend base ends in "/api"; the manifest test checks that the update address drops
        // that suffix and keeps only the origin.
        qputenv("MOXIL_API_BASE_URL", (server.origin() + QStringLiteral("/api")).toUtf8());
        savedLanguage = moxil::LocaleService::currentLanguageCode();
        // The English texts asserted below depend on this; tests that switch language rely on
        // TearDown to restore the saved code.
        moxil::LocaleService::setLocale(QStringLiteral("en"));
        // A skip left by an earlier run would otherwise make the offer silently disappear.
        moxil::Preferences::remove(AppUpdateService::skippedVersionKey);
        QDir(AppUpdateService::installerFolder()).removeRecursively();

        window.resize(800, 600);
        // The window is shown because a hidden context makes the check end without an offer (see
        // the "hidden context" case).
        window.show();
        // No real installer is started: the path is recorded, and the result comes from
        // launcherResult, which the failed-start test sets to false.
        service.setInstallerLauncher([this](const QString &path) {
            launched.append(path);
            return launcherResult;
        });
        // Replaces the process exit so a successful install does not end the test program; codes
        // are only recorded.
        service.setProcessExit([this](int code) { exitCodes.append(code); });
        withSystemCheck(service);
    }

    // A system with a code-signing check, as on Windows, so the installer is downloaded and offered; the way
    // without one (Linux) has its own test.
    static void withSystemCheck(AppUpdateService &update)
    {
        // Every installer counts as verified, so the download-and-install path is taken; tests
        // that need another verdict install their own verifier afterwards.
        update.setInstallerVerifier(
            [](const QString &, const QString &) { return AppUpdateService::Verification::Verified; });
        withBar(update);
    }

    // The download's notice in the transient bar, as the application shows it.
    static void withBar(AppUpdateService &update)
    {
        // The service is the connection's context object, so the connection ends when that service
        // is destroyed, including the per-case services made in loops.
        QObject::connect(&update, &AppUpdateService::downloadStarted, &update,
            [](QWidget *context, const QString &text) { moxil::showTransientBar(context, text); });
    }

    void TearDown() override
    {
        // Restores the language saved in SetUp, undoing tests that switch to Russian, German or
        // French.
        moxil::LocaleService::setLocale(savedLanguage);
        moxil::Preferences::remove(AppUpdateService::skippedVersionKey);
        // Tests install handlers that capture local lists by reference; clearing the handler keeps
        // later code from calling into a finished test's stack.
        moxil::UrlLauncher::setHandler({});
        QDir(AppUpdateService::installerFolder()).removeRecursively();
        // A null value means the variable was unset before the test, so it is removed rather than
        // set to empty.
        if (savedBaseUrl.isNull())
            qunsetenv("MOXIL_API_BASE_URL");
        else
            qputenv("MOXIL_API_BASE_URL", savedBaseUrl);
        if (savedCacheHome.isNull())
            qunsetenv("XDG_CACHE_HOME");
        else
            qputenv("XDG_CACHE_HOME", savedCacheHome);
        // Points user settings back at the standard config location once the temporary folder is
        // about to go away.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }

    // One platform entry pointing at the served installer, e.g. entry(runningBuild() + 1) gives
    // {"build": B+1, "version": "1.0.9", "required": false, "url": origin +
    // "/files/MoxilSetup.exe"}.
    json entry(qint64 build, const QString &version = QStringLiteral("1.0.9"), bool required = false) const
    {
        return { { "build", build }, { "version", version.toStdString() }, { "required", required },
            { "url", server.installerUrl().toStdString() } };
    }
    // Nests the entry under this system's key, e.g. {"platforms": {"<platformKey>": entry}}; other
    // keys are built by hand in EndsSilently.
    json manifestWith(const json &systemEntry) const
    {
        return { { "platforms", { { AppUpdateService::platformKey().toStdString(), systemEntry } } } };
    }

    // Waits for the whole check, download included, so the assertions that follow see its final
    // state.
    void check() { moxil::test::awaitTask(service.checkForUpdate(&window)); }
    InstallDialog *dialog() { return window.findChild<InstallDialog *>(); }
    // Joins every label in the current bar with spaces and returns empty when no bar is up;
    // callers match with contains(), so extra labels do not break them.
    QString barText()
    {
        QWidget *bar = moxil::currentTransientBar(&window);
        if (!bar)
            return {};
        QStringList texts;
        for (const QLabel *label : bar->findChildren<QLabel *>())
            texts.append(label->text());
        return texts.join(QLatin1Char(' '));
    }
    // The path a version's installer is expected at, e.g.
    // "<installerFolder>/1.0.9-MoxilSetup.exe".
    QString expectedInstaller(const QString &version = QStringLiteral("1.0.9")) const
    {
        return AppUpdateService::installerFolder() + QLatin1Char('/') + version + QStringLiteral("-MoxilSetup.exe");
    }

    // Declared first, so it is destroyed last: the service and window go away before the folder
    // they wrote into is deleted.
    QTemporaryDir isolated;
    QByteArray savedCacheHome;
    // Declared before the service, so the server is destroyed after it and outlives any request
    // the service still has open.
    UpdateServer server;
    AppUpdateService service;
    QWidget window;
    QByteArray savedBaseUrl;
    QString savedLanguage;
    QStringList launched;
    // What the launcher stub reports; true means the installer started.
    bool launcherResult = true;
    QList<int> exitCodes;
};

TEST_F(AppUpdateServiceTest, ManifestUrlIsTheBackendOriginWithoutApi)
{
    // With a base of origin + "/api", the manifest is expected at origin +
    // "/downloads/versions.json".
    EXPECT_EQ(AppUpdateService::manifestUrl(), server.origin() + QStringLiteral("/downloads/versions.json"));
}

TEST_F(AppUpdateServiceTest, NewerBuildShowsTheBarAndOffersTheDownloadedInstaller)
{
    // One build ahead of the running one, which is the smallest gap that counts as newer.
    server.setManifest(manifestWith(entry(runningBuild() + 1)));
    check();

    // Exactly one fetch of each: the manifest once, and the installer once because no earlier
    // download exists in the fresh folder.
    EXPECT_EQ(server.manifestRequests, 1);
    EXPECT_EQ(server.installerRequests, 1);
    EXPECT_TRUE(barText().contains(QStringLiteral("Downloading update 1.0.9…"))) << barText().toStdString();
    InstallDialog *offered = dialog();
    ASSERT_NE(offered, nullptr);
    EXPECT_TRUE(offered->isVisible());
    EXPECT_TRUE(offered->isModal());
    EXPECT_EQ(offered->version(), QStringLiteral("1.0.9"));
    EXPECT_FALSE(offered->required());
    // The file is named by the version, not by the address it came from.
    EXPECT_EQ(offered->installerPath(), expectedInstaller());
    QFile file(offered->installerPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), kInstallerBytes);
    // No file with a ".part" suffix may remain beside the finished installer.
    EXPECT_FALSE(QFile::exists(offered->installerPath() + QStringLiteral(".part")));

    // Widgets are found by object name, so renaming one in the dialog breaks these lookups.
    EXPECT_EQ(offered->findChild<QLabel *>(QStringLiteral("installDialogTitle"))->text(),
        QStringLiteral("Update 1.0.9 ready to install"));
    EXPECT_EQ(offered->findChild<QLabel *>(QStringLiteral("installDialogFirstLine"))->text(),
        QStringLiteral("Installation takes less than a minute. The app will restart."));
    EXPECT_EQ(offered->findChild<QPushButton *>(QStringLiteral("skipButton"))->text(), QStringLiteral("Skip"));
    EXPECT_EQ(offered->findChild<QPushButton *>(QStringLiteral("laterButton"))->text(), QStringLiteral("Later"));
    EXPECT_EQ(
        offered->findChild<QPushButton *>(QStringLiteral("installButton"))->text(), QStringLiteral("Install now"));
}

TEST_F(AppUpdateServiceTest, RussianTexts)
{
    // Overrides SetUp's English for this test only; TearDown restores the saved language.
    moxil::LocaleService::setLocale(QStringLiteral("ru"));
    server.setManifest(manifestWith(entry(runningBuild() + 1, QStringLiteral("2.0.0"))));
    check();

    EXPECT_TRUE(barText().contains(QStringLiteral("Загружается обновление 2.0.0…"))) << barText().toStdString();
    InstallDialog *offered = dialog();
    ASSERT_NE(offered, nullptr);
    EXPECT_EQ(offered->findChild<QLabel *>(QStringLiteral("installDialogTitle"))->text(),
        QStringLiteral("Обновление 2.0.0 готово к установке"));
    EXPECT_EQ(offered->findChild<QLabel *>(QStringLiteral("installDialogFirstLine"))->text(),
        QStringLiteral("Установка займёт меньше минуты. Приложение перезапустится."));
    EXPECT_EQ(offered->findChild<QPushButton *>(QStringLiteral("skipButton"))->text(), QStringLiteral("Пропустить"));
    EXPECT_EQ(offered->findChild<QPushButton *>(QStringLiteral("laterButton"))->text(), QStringLiteral("Позже"));
    EXPECT_EQ(offered->findChild<QPushButton *>(QStringLiteral("installButton"))->text(),
        QStringLiteral("Установить сейчас"));
}

// Manifests, answers and contexts after which the check ends without an offer and with no file kept.
TEST_F(AppUpdateServiceTest, EndsSilently)
{
    // The key of the other of the two systems, so the manifest does have an entry, just not for
    // this one.
    const QString other = AppUpdateService::platformKey() == QLatin1String("windows") ? QStringLiteral("linux")
                                                                                      : QStringLiteral("windows");
    // A valid newer entry; each case below breaks it in exactly one way.
    json newer = entry(runningBuild() + 1);
    // Both helpers copy the entry, so newer stays intact for the cases that follow.
    auto without = [&](const char *key) {
        json e = newer;
        e.erase(key);
        return e;
    };
    auto with = [&](const char *key, json value) {
        json e = newer;
        e[key] = std::move(value);
        return e;
    };
    auto body = [](const json &manifest) { return QByteArray::fromStdString(manifest.dump()); };
    auto withUrl = [&](const QString &url) { return body(manifestWith(with("url", url.toStdString()))); };
    json badNotes = manifestWith(newer);
    // Notes whose English text is a number, not a string.
    badNotes["release_notes"] = { { "en", 5 } };
    using Status = QHttpServerResponse::StatusCode;
    struct Case {
        const char *name;
        QByteArray manifest;
        bool downloadAnnounced; // the bar goes up before the installer address is looked at
        // Only the "installer not found" case gets as far as requesting the installer.
        int installerRequests = 0;
        Status manifestStatus = Status::Ok;
        Status installerStatus = Status::Ok;
        bool contextShown = true;
        QString skippedVersion = {};
    };
    // A manifest that would be offered; it is paired with failures that do not come from its
    // contents.
    const QByteArray offered = body(manifestWith(newer));
    // Positional cases set name, manifest and downloadAnnounced, leaving the defaults. Designated
    // cases must list fields in declaration order. The address cases announce the download yet
    // expect zero installer requests, because the address is rejected after the bar goes up and
    // before any fetch.
    const std::vector<Case> cases = {
        { "same build", body(manifestWith(entry(runningBuild()))), false },
        { "older build", body(manifestWith(entry(runningBuild() - 1))), false },
        { "no build", body(manifestWith(without("build"))), false },
        { "build as text", body(manifestWith(with("build", "99"))), false },
        { "version not text", body(manifestWith(with("version", 109))), false },
        { "required not a flag", body(manifestWith(with("required", "yes"))), false },
        { "no url", body(manifestWith(without("url"))), false },
        { "empty url", body(manifestWith(with("url", ""))), false },
        { "only another system's entry", body(json { { "platforms", { { other.toStdString(), newer } } } }), false },
        { "no platforms", body(json { { "windows", newer } }), false },
        { "notes not text", body(badNotes), false },
        { "manifest not an object", "[1, 2]", false },
        { "manifest not JSON", "<html>", false },
        { "url ending in /", withUrl(server.origin() + QStringLiteral("/files/")), true },
        { "url naming the parent folder", withUrl(server.origin() + QStringLiteral("/files/..")), true },
        { "url with an encoded separator", withUrl(server.origin() + QStringLiteral("/files/a%2F..%2Fb.exe")), true },
        { "url of a local file", withUrl(QStringLiteral("file:///etc/hostname")), true },
        { .name = "manifest answered with an error",
            .manifest = offered,
            .downloadAnnounced = false,
            .manifestStatus = Status::InternalServerError },
        { .name = "installer not found",
            .manifest = offered,
            .downloadAnnounced = true,
            .installerRequests = 1,
            .installerStatus = Status::NotFound },
        { .name = "hidden context", .manifest = offered, .downloadAnnounced = false, .contextShown = false },
        { .name = "version skipped before",
            .manifest = offered,
            .downloadAnnounced = false,
            .skippedVersion = QStringLiteral("1.0.9") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh service per case, since a second check on the same service fetches nothing (see
        // RunsOncePerProcess).
        AppUpdateService fresh;
        withSystemCheck(fresh);
        // Each case gets its own context widget, so bar and dialog lookups see only that case's
        // results.
        QWidget context;
        context.setVisible(c.contextShown);
        server.manifestBody = c.manifest;
        server.manifestStatus = c.manifestStatus;
        server.installerStatus = c.installerStatus;
        // Counters are zeroed so each case's counts stand alone.
        server.manifestRequests = 0;
        server.installerRequests = 0;
        // An empty skippedVersion means no skip is stored, so a previous case's skip cannot leak
        // into this one.
        if (c.skippedVersion.isEmpty())
            moxil::Preferences::remove(AppUpdateService::skippedVersionKey);
        else
            moxil::Preferences::setString(AppUpdateService::skippedVersionKey, c.skippedVersion);
        moxil::test::awaitTask(fresh.checkForUpdate(&context));
        // Even the hidden-context and skipped-version cases still fetch the manifest once.
        EXPECT_EQ(server.manifestRequests, 1);
        EXPECT_EQ(server.installerRequests, c.installerRequests);
        EXPECT_EQ(context.findChild<InstallDialog *>(), nullptr);
        EXPECT_EQ(moxil::currentTransientBar(&context) != nullptr, c.downloadAnnounced);
        // An empty folder shows no file survived, including the partial result of a 404 download.
        EXPECT_TRUE(QDir(AppUpdateService::installerFolder()).isEmpty());
    }
}

// A skipped optional version is passed over (a case of EndsSilently); a required one is not.
TEST_F(AppUpdateServiceTest, ARequiredUpdateIsOfferedAlthoughSkipped)
{
    // The same version was skipped earlier, yet being required overrides the skip.
    moxil::Preferences::setString(AppUpdateService::skippedVersionKey, QStringLiteral("1.0.9"));
    server.setManifest(manifestWith(entry(runningBuild() + 1, QStringLiteral("1.0.9"), true)));
    check();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(dialog()->required());
}

TEST_F(AppUpdateServiceTest, ReleaseNotesFollowTheLanguage)
{
    const json notes = { { "de", "Neue Karte" }, { "en", "New map" } };
    struct Case {
        const char *language;
        json notes;
        QString shown; // empty: no notes line
    };
    // German matches exactly. French has no notes of its own and falls back to English. French
    // with only German notes shows nothing. A manifest without notes also shows nothing.
    const std::vector<Case> cases = {
        { "de", notes, QStringLiteral("Neue Karte") },
        { "fr", notes, QStringLiteral("New map") },
        { "fr", json { { "de", "Neue Karte" } }, QString() },
        { "de", json(), QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.notes.dump());
        moxil::LocaleService::setLocale(QString::fromLatin1(c.language));
        json manifest = manifestWith(entry(runningBuild() + 1));
        // A null case leaves the release_notes key out of the manifest entirely.
        if (!c.notes.is_null())
            manifest["release_notes"] = c.notes;
        server.setManifest(manifest);
        AppUpdateService fresh;
        withSystemCheck(fresh);
        moxil::test::awaitTask(fresh.checkForUpdate(&window));
        InstallDialog *offered = dialog();
        ASSERT_NE(offered, nullptr);
        EXPECT_EQ(offered->releaseNotes(), c.shown);
        const QLabel *line = offered->findChild<QLabel *>(QStringLiteral("installDialogNotes"));
        EXPECT_EQ(line != nullptr, !c.shown.isEmpty());
        if (line) {
            EXPECT_EQ(line->text(), c.shown);
        }
        // Deleting the dialog ensures the next case's dialog() finds that case's dialog, not this
        // one.
        delete offered;
    }
}

TEST_F(AppUpdateServiceTest, ReusesACompleteDownloadAndReplacesAnEmptyOne)
{
    server.setManifest(manifestWith(entry(runningBuild() + 1)));
    // A file placed at the expected path before any check runs.
    ASSERT_TRUE(QDir().mkpath(AppUpdateService::installerFolder()));
    {
        QFile existing(expectedInstaller());
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("downloaded before");
    }
    check();
    // A non-empty file at the version's path is taken as complete, so the installer is not
    // requested at all.
    EXPECT_EQ(server.installerRequests, 0);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->installerPath(), expectedInstaller());
    // Removes the first dialog so the second lookup can only find the new one.
    delete dialog();

    {
        // Truncated to zero bytes, which must not count as a finished download.
        QFile empty(expectedInstaller());
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    // A second service, because the first one checks only once.
    AppUpdateService second;
    withSystemCheck(second);
    moxil::test::awaitTask(second.checkForUpdate(&window));
    // The counter carries over from the first phase, so 1 means exactly one download, caused by
    // the empty file.
    EXPECT_EQ(server.installerRequests, 1);
    ASSERT_NE(dialog(), nullptr);
    QFile file(expectedInstaller());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), kInstallerBytes);
}

TEST_F(AppUpdateServiceTest, AnotherVersionsFileIsNotTakenForThisOne)
{
    ASSERT_TRUE(QDir().mkpath(AppUpdateService::installerFolder()));
    {
        // A non-empty installer saved for a different version, 1.0.8.
        QFile older(expectedInstaller(QStringLiteral("1.0.8")));
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("an older installer");
    }
    server.setManifest(manifestWith(entry(runningBuild() + 1, QStringLiteral("1.0.9"))));
    check();
    // The 1.0.8 file is not reused for 1.0.9, so the installer is still fetched.
    EXPECT_EQ(server.installerRequests, 1);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->installerPath(), expectedInstaller(QStringLiteral("1.0.9")));
}

TEST_F(AppUpdateServiceTest, RunsOncePerProcess)
{
    server.setManifest(manifestWith(entry(runningBuild() + 1)));
    check();
    ASSERT_NE(dialog(), nullptr);
    delete dialog();
    // A second call on the same service neither fetches anything nor shows a dialog.
    check();
    EXPECT_EQ(server.manifestRequests, 1);
    EXPECT_EQ(server.installerRequests, 1);
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(AppUpdateServiceTest, RequiredUpdateOffersOnlyInstallAndCannotBeDismissed)
{
    server.setManifest(manifestWith(entry(runningBuild() + 1, QStringLiteral("1.0.9"), true)));
    check();
    InstallDialog *offered = dialog();
    ASSERT_NE(offered, nullptr);
    const QList<QPushButton *> buttons = offered->findChildren<QPushButton *>();
    // Skip and Later are absent, leaving Install as the only button.
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons.front()->objectName(), QStringLiteral("installButton"));

    // Escape, reject() and close() are each tried; processEvents then runs anything they queued
    // before visibility is checked.
    QTest::keyClick(offered, Qt::Key_Escape);
    offered->reject();
    offered->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(offered->isVisible());
}

TEST_F(AppUpdateServiceTest, SkipRemembersTheVersionAndLaterDoesNot)
{
    server.setManifest(manifestWith(entry(runningBuild() + 1, QStringLiteral("1.0.9"))));
    check();
    ASSERT_NE(dialog(), nullptr);
    QTest::mouseClick(dialog()->findChild<QPushButton *>(QStringLiteral("laterButton")), Qt::LeftButton);
    // The dialog may be deleted or only hidden after Later, so either outcome is accepted.
    ASSERT_TRUE(moxil::test::eventually([&] { return dialog() == nullptr || !dialog()->isVisible(); }));
    // Later stores nothing, so the same version is offered again next time.
    EXPECT_FALSE(moxil::Preferences::getString(AppUpdateService::skippedVersionKey).has_value());
    delete dialog();

    AppUpdateService second;
    withSystemCheck(second);
    moxil::test::awaitTask(second.checkForUpdate(&window));
    ASSERT_NE(dialog(), nullptr);
    QTest::mouseClick(dialog()->findChild<QPushButton *>(QStringLiteral("skipButton")), Qt::LeftButton);
    ASSERT_TRUE(moxil::test::eventually([&] { return dialog() == nullptr || !dialog()->isVisible(); }));
    EXPECT_EQ(moxil::Preferences::getString(AppUpdateService::skippedVersionKey), QStringLiteral("1.0.9"));
    // The skip went to the settings path redirected in SetUp, proving it was actually written to
    // disk.
    EXPECT_TRUE(QFile::exists(isolated.path() + QStringLiteral("/config/Moxil/Moxil.conf")));

    // An optional update that was escaped closes like "Later".
    AppUpdateService third;
    withSystemCheck(third);
    // The skip is cleared so the third check offers the version again, and the old dialog is
    // deleted first so dialog() finds the new one.
    moxil::Preferences::remove(AppUpdateService::skippedVersionKey);
    delete dialog();
    moxil::test::awaitTask(third.checkForUpdate(&window));
    ASSERT_NE(dialog(), nullptr);
    QTest::keyClick(dialog(), Qt::Key_Escape);
    ASSERT_TRUE(moxil::test::eventually([&] { return dialog() == nullptr || !dialog()->isVisible(); }));
}

TEST_F(AppUpdateServiceTest, AnUnverifiedInstallerIsNeverStarted)
{
    server.setManifest(manifestWith(entry(runningBuild() + 1)));
    struct Case {
        const char *name;
        AppUpdateService::Verification verdict;
        bool fileKept;
    };
    // A refused installer is deleted. With no check available on the system, the file is kept but
    // still not started.
    const std::vector<Case> cases = {
        { "refused", AppUpdateService::Verification::Refused, false },
        { "no check on this system", AppUpdateService::Verification::Unavailable, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AppUpdateService fresh;
        withSystemCheck(fresh);
        // This launcher always reports success, so a missing launch can only come from the
        // verdict.
        fresh.setInstallerLauncher([this](const QString &path) {
            launched.append(path);
            return true;
        });
        fresh.setProcessExit([this](int code) { exitCodes.append(code); });
        QStringList checked;
        // Records each call as "path|publisher"; exactly one call, naming the expected installer
        // and "Moxil", is required.
        fresh.setInstallerVerifier([&checked, c](const QString &path, const QString &publisher) {
            checked.append(path + QLatin1Char('|') + publisher);
            return c.verdict;
        });
        moxil::test::awaitTask(fresh.checkForUpdate(&window));
        InstallDialog *offered = dialog();
        ASSERT_NE(offered, nullptr);
        QTest::mouseClick(offered->findChild<QPushButton *>(QStringLiteral("installButton")), Qt::LeftButton);
        // Timers run past the exit delay, so an empty exit list cannot just mean the delay had not
        // yet passed.
        ASSERT_TRUE(moxil::test::passTimers(400)) << "past the delay before the process would end";
        EXPECT_EQ(checked, QStringList { expectedInstaller() + QStringLiteral("|Moxil") });
        EXPECT_TRUE(launched.isEmpty());
        EXPECT_TRUE(exitCodes.isEmpty());
        EXPECT_TRUE(offered->isVisible());
        EXPECT_EQ(QFile::exists(expectedInstaller()), c.fileKept);
        delete offered;
    }
}

TEST_F(AppUpdateServiceTest, WithoutACheckOnTheSystemTheUpdateIsOfferedForDownloadOnly)
{
    QList<QUrl> opened;
    moxil::UrlLauncher::setHandler([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    struct Case {
        const char *language;
        bool required;
        QString title;
        QStringList buttons;
    };
    const std::vector<Case> cases = {
        {"en", false, "Update 1.0.9 available", {"skipButton", "laterButton", "downloadButton"}},
        {"en", true, "Update 1.0.9 available", {"laterButton", "downloadButton"}},
        {"ru", false, "Доступно обновление 1.0.9", {"skipButton", "laterButton", "downloadButton"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.required ? " required" : " optional"));
        moxil::LocaleService::setLocale(QString::fromLatin1(c.language));
        server.setManifest(manifestWith(entry(runningBuild() + 1, QStringLiteral("1.0.9"), c.required)));
        server.installerRequests = 0;
        opened.clear();
        // No verifier is set, which is what makes canStartInstallers() false and switches to the
        // download-only dialog.
        AppUpdateService linuxLike; // no code-signing check installed, as on Linux
        withBar(linuxLike);
        ASSERT_FALSE(linuxLike.canStartInstallers());
        moxil::test::awaitTask(linuxLike.checkForUpdate(&window));

        // Nothing is downloaded and nothing offers to install.
        EXPECT_EQ(server.installerRequests, 0);
        EXPECT_EQ(dialog(), nullptr);
        // No download happens, so no bar is shown either.
        EXPECT_TRUE(barText().isEmpty()) << barText().toStdString();
        auto *offered = window.findChild<UpdateAvailableDialog *>();
        ASSERT_NE(offered, nullptr);
        EXPECT_TRUE(offered->isVisible());
        EXPECT_EQ(offered->findChild<QLabel *>(QStringLiteral("updateAvailableTitle"))->text(), c.title);
        QStringList buttons;
        for (const QPushButton *button : offered->findChildren<QPushButton *>())
            buttons << button->objectName();
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(offered->findChild<QPushButton *>(QStringLiteral("installButton")), nullptr);

        // The way that works: the new version in the browser.
        QTest::mouseClick(offered->findChild<QPushButton *>(QStringLiteral("downloadButton")), Qt::LeftButton);
        // Download hands the installer's web address to the URL launcher stub, not a local file.
        EXPECT_EQ(opened, QList<QUrl>{QUrl(server.installerUrl())});
        ASSERT_TRUE(moxil::test::eventually([&] {
            auto *shown = window.findChild<UpdateAvailableDialog *>();
            return shown == nullptr || !shown->isVisible();
        }));
        // Deletes the dialog so the next case's lookup finds a fresh one.
        delete window.findChild<UpdateAvailableDialog *>();
    }
    EXPECT_TRUE(launched.isEmpty());
    EXPECT_TRUE(QDir(AppUpdateService::installerFolder()).isEmpty());

    // An address that is not a web address is never handed to the browser: nothing is offered.
    json local = entry(runningBuild() + 1);
    local["url"] = "file:///etc/hostname";
    server.setManifest(manifestWith(local));
    opened.clear();
    AppUpdateService linuxLike;
    // A "file" address is rejected before any dialog appears, so nothing reaches the browser
    // handler.
    moxil::test::awaitTask(linuxLike.checkForUpdate(&window));
    EXPECT_EQ(window.findChild<UpdateAvailableDialog *>(), nullptr);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(AppUpdateServiceTest, AVerifiedInstallerStartsDetachedAndTheProcessEnds)
{
    service.setInstallerVerifier(
        [](const QString &, const QString &) { return AppUpdateService::Verification::Verified; });
    server.setManifest(manifestWith(entry(runningBuild() + 1)));
    check();
    ASSERT_NE(dialog(), nullptr);
    QTest::mouseClick(dialog()->findChild<QPushButton *>(QStringLiteral("installButton")), Qt::LeftButton);
    // The installer is launched during the click itself.
    EXPECT_EQ(launched, QStringList { expectedInstaller() });
    // The exit waits for a delay, so right after the launch no code has been recorded yet.
    EXPECT_TRUE(exitCodes.isEmpty()); // not before the delay
    ASSERT_TRUE(moxil::test::eventually([&] { return !exitCodes.isEmpty(); }));
    // The process ends with code 0 after a successful start.
    EXPECT_EQ(exitCodes, QList<int> { 0 });
}

TEST_F(AppUpdateServiceTest, AFailedStartFallsBackToTheSystemsDefaultAction)
{
    // The launcher stub now reports that the start failed.
    launcherResult = false;
    QList<QUrl> opened;
    moxil::UrlLauncher::setHandler([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    service.setInstallerVerifier(
        [](const QString &, const QString &) { return AppUpdateService::Verification::Verified; });
    server.setManifest(manifestWith(entry(runningBuild() + 1)));
    check();
    ASSERT_NE(dialog(), nullptr);
    // Called directly instead of through a click so its false result can be asserted.
    EXPECT_FALSE(dialog()->_runInstaller());
    ASSERT_TRUE(moxil::test::passTimers(400)) << "past the delay before the process would end";
    EXPECT_EQ(launched, QStringList { expectedInstaller() });
    // The fallback hands the local installer file to the URL launcher as a file address.
    EXPECT_EQ(opened, QList<QUrl> { QUrl::fromLocalFile(expectedInstaller()) });
    // Nothing started, so the process stays up and the dialog remains open.
    EXPECT_TRUE(exitCodes.isEmpty());
    EXPECT_TRUE(dialog()->isVisible());
}

} // namespace
