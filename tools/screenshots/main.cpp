// moxil-screenshots: renders screens of the signed-in application to PNG, offscreen, for looking at them as a
// user would. It starts the dev server (demo world and tiles) in this process, points MOXIL_API_BASE_URL and
// MOXIL_TILE_URL at it, starts the application as the desktop host does, signs the demo account in through
// the sign-in screen and then, for every shot, clears what the previous shot left (overlays, dialogs, pushed
// pages, the right-hand panel) on a blank page, resizes the window, goes to the shot's router location, waits
// (the settle time, then until the work it started has ended), performs the shot's actions (clicks, taps,
// typing, map markers; each followed by a short settle) and grabs the window (device pixel ratio 1), with any
// top-level dialog drawn centred on it.
//
//   moxil-screenshots [--route /map] [--width 1280] [--height 800] [--theme light|dark] [--lang ar]
//                     [--out file.png] [--wait-ms 2500] [--fake-position 59.437,24.745] [--no-funds]
//                     [--do "click:mapCheckinButton;marker:pointMarkers/#0"] [--lat 59.4 --lng 24.7] [--tag Food]
//                     [--shot route=/chats,out=chats.png,width=700,do=tap:350:400]... [--shots-file list.txt]
//
// With --shot or --shots-file only those shots are taken; the single-shot options (--route, --out, --width,
// --height, --wait-ms, --do, --lat, --lng, --tag) are then their defaults. The actions are listed in
// screenshot_actions.h.
//
// The token goes to the desktop keyring: run it inside a D-Bus session with an unlocked keyring and a
// throw-away HOME, as scripts/screenshots does. The language is stored as the "app_locale" preference before
// the start, the theme is chosen through MOXIL_THEME, the device position through MOXIL_FAKE_POSITION. Exit
// code 0 when every shot was written at its size, 1 when a step failed, a page did not settle (no picture is
// written) or kept the window larger than asked (its picture is written all the same) or a REST client or network
// thread outlived the application's stop (named on standard error), 2 on a usage error, 3 when the run hung.

#include "demo_world.h"
#include "dev_server.h"
#include "platform_services.h"
#include "screenshot_options.h"
#include "screenshot_session.h"

#include "core/locale/locale_service.h"
#include "core/utils/exit_joined_pools.h"
#include "platform/preferences.h"
#include "platform/secure_store.h"
#include "support/app_harness.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

namespace {

void say(const QString &line)
{
    std::fprintf(stderr, "moxil-screenshots: %s\n", qPrintable(line));
    std::fflush(stderr);
}

} // namespace

int main(int argc, char **argv)
{
    using namespace moxil;
    using namespace moxil::screenshots;

    // Never a visible window, whatever display the caller has.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Moxil"));
    QApplication::setApplicationName(QStringLiteral("Moxil"));
    QApplication::setQuitOnLastWindowClosed(false);

    QString error;
    QString help;
    const std::optional<RunOptions> options = parseOptions(QCoreApplication::arguments(), error, help);
    if (!options) {
        if (!help.isEmpty()) {
            std::printf("%s", qPrintable(help));
            return 0;
        }
        say(error);
        return 2;
    }

    // A hung step (a dialog waiting for a click, a server that never answers) must not hang the caller.
    constexpr int settleMs = test::AppHarness::settleTimeoutMs;
    int budgetMs = 90000;
    for (const Shot &shot : options->shots) {
        budgetMs += shot.waitMs + 2 * settleMs;
        for (const ShotAction &action : shot.actions)
            budgetMs += action.waitMs + settleMs + 1000;
    }
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        say(QStringLiteral("gave up: the run took too long"));
        std::_Exit(3);
    });
    watchdog.start(budgetMs);

    std::unique_ptr<devserver::DevServer> server;
    try {
        server = std::make_unique<devserver::DevServer>(0);
    } catch (const std::exception &failure) {
        say(QStringLiteral("the dev server did not start: ") + QString::fromUtf8(failure.what()));
        return 1;
    }
    server->world().setNoFunds(options->noFunds);
    qputenv("MOXIL_API_BASE_URL", server->apiBaseUrl().toUtf8());
    qputenv("MOXIL_TILE_URL", server->tileUrlTemplate().toUtf8());
    qputenv("MOXIL_THEME", options->theme.toUtf8());
    if (!options->fakePosition.isEmpty())
        qputenv("MOXIL_FAKE_POSITION", options->fakePosition.toUtf8());
    if (!options->language.isEmpty())
        Preferences::setString(LocaleService::preferenceKey, options->language);

    // The real keyring under a service of this run's own, so a run never touches the token of the program
    // or of a parallel run.
    SecureStore::setInstance(std::make_shared<KeychainSecureStore>(
        QStringLiteral("Moxil screenshots %1").arg(QCoreApplication::applicationPid())));
    if (!registerPlatformServices({}, nullptr)) {
        say(QStringLiteral("the platform services could not be set up"));
        return 1;
    }

    int code = 0;
    {
        ScreenshotSession session(*server);
        const Shot &first = options->shots.first();
        if (!session.start(first.width, first.height, error) || !session.signIn(error)) {
            say(error);
            code = 1;
        }
        for (const Shot &shot : options->shots) {
            if (code != 0)
                break;
            if (session.take(shot, error)) {
                std::printf("%s %dx%d -> %s\n", qPrintable(shot.route), shot.width, shot.height, qPrintable(shot.out));
                std::fflush(stdout);
            } else {
                say(shot.route + QStringLiteral(": ") + error);
                code = 1;
            }
        }
        // A network thread left running while the application object goes can crash the program on its way out.
        if (const QStringList outlived = session.stop(); !outlived.isEmpty()) {
            say(QStringLiteral("still there after the application stopped: ") + outlived.join(QStringLiteral("; ")));
            code = 1;
        }
    }
    // The session ended the application before the server goes.
    server.reset();
    moxil::joinExitJoinedPools();
    return code;
}
