#pragma once

// The real application for the sweep tests: the dev server (demo world and tiles) started in this process, the
// application started on it as the desktop host starts it (appMain in an offscreen top-level window), the demo
// account signed in through the sign-in screen. One instance per test process, started at its first use and
// reused by every test of the process (ctest runs each test as a process of its own, many at once).
//
//   SweepApp &app = SweepApp::instance();
//   ASSERT_TRUE(app.isReady()) << app.failure();
//   ASSERT_TRUE(app.open(route, SweepLook { QSize(360, 560), true, "de" }, error)) << error;
//   const QImage picture = app.grab();
//   app.switchTheme(false);  // a live switch on the open page
//   app.switchLanguage("ar");
//   app.resize(QSize(1280, 800));
//
// open() builds the route's page afresh under the look: the theme, language and window size are set first
// (live, when they differ from what the app shows), then the page stack is replaced by a blank page and then by
// the route's pages, so nothing of the previous route stays. The shell around a tab (navigation bars) is the
// one the app built before.

#include "ui/sweep/sweep_routes.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace moxil::devserver {
class DevServer;
}

namespace moxil::test {

struct SweepLook {
    QSize size = QSize(360, 560); // the window's minimum
    bool dark = false;
    QString language = QStringLiteral("en");
};

class SweepApp {
public:
    static SweepApp &instance();
    // Ends the application of this process (the test environment calls it after the last test).
    static void shutdown();
    ~SweepApp();

    bool isReady() const { return m_ready; }
    std::string failure() const { return m_failure.toStdString(); }

    QWidget &window() const { return *m_window; }
    devserver::DevServer &server() const { return *m_server; }

    // Sets the look, then shows `location` built afresh and waits until it has settled. False with the reason.
    bool open(const QString &location, const SweepLook &look, QString &error);
    bool open(const SweepRoute &route, const SweepLook &look, QString &error)
    {
        return open(route.location, look, error);
    }

    // Live changes of what is open, each followed by settle(): the system's light/dark switch (as a
    // ThemeChange event after MOXIL_THEME changed), the interface language, the window's size.
    void switchTheme(bool dark);
    void switchLanguage(const QString &languageCode);
    void resize(QSize size);

    // Runs the event loop for at least `minimumMs`, then until the app's network has been quiet for a while
    // (no request reached the dev server) and the page's own work has ended (no spinner on screen, maps' tiles
    // in, the map tab's load started, territory previews showing their snapshot), at most a few seconds more.
    void settle(int minimumMs = 150);

    // The window at device pixel ratio 1, with any visible top-level dialog drawn centred on it.
    QImage grab() const;

    // The page widget the router shows on top, and what the user sees in the window.
    QWidget *topPage() const;

private:
    SweepApp();
    bool start(QString &error);
    bool signIn(QString &error);
    void closeDialogs();
    bool mapKeptInPanel(const QString &location) const;
    bool waitUntil(const std::function<bool()> &done, int timeoutMs);

    std::unique_ptr<devserver::DevServer> m_server;
    std::unique_ptr<QWidget> m_window;
    QString m_databases;
    bool m_ready = false;
    QString m_failure;
};

} // namespace moxil::test
