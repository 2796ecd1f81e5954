#pragma once

// The real application for the sweep tests (support/app_harness.h): the dev server (demo world and tiles)
// started in this process, the application started on it in an offscreen top-level window, the demo account
// signed in through the sign-in screen. One instance per test process, started at its first use and reused by
// every test of the process (ctest runs each test as a process of its own, many at once).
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
// one the app built before. Every step waits until the application's work has ended (AppHarness::settle); one
// that does not end fails the test with what is still busy.
//
// Two pictures of a page taken at different moments agree: the process's wall clock is held from the start (the
// demo world is dated by it), the demo member who posts now and then stays silent, a focused field's caret does
// not blink and the pointer is kept off the window.

#include "ui/sweep/sweep_routes.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

class QWidget;

namespace moxil::devserver {
class DevServer;
}

namespace moxil::test {

class AppHarness;
class HeldWallClock;

struct SweepLook {
    QSize size = QSize(360, 560); // the window's minimum
    bool dark = false;
    QString language = QStringLiteral("en");
};

class SweepApp {
public:
    static SweepApp &instance();
    // Ends the application of this process and fails the run when anything outlived the stop (the test
    // environment calls it after the last test).
    static void shutdown();
    ~SweepApp();

    bool isReady() const { return m_ready; }
    std::string failure() const { return m_failure.toStdString(); }

    QWidget &window() const;
    devserver::DevServer &server() const { return *m_server; }

    // Sets the look, then shows `location` built afresh and waits until it has settled. False with the reason.
    bool open(const QString &location, const SweepLook &look, QString &error);
    bool open(const SweepRoute &route, const SweepLook &look, QString &error)
    {
        return open(route.location, look, error);
    }

    // Live changes of what is open, each followed by settling: the system's light/dark switch (as a
    // ThemeChange event after MOXIL_THEME changed), the interface language, the window's size.
    void switchTheme(bool dark);
    void switchLanguage(const QString &languageCode);
    void resize(QSize size);

    // The window at device pixel ratio 1, with any visible top-level dialog drawn centred on it.
    QImage grab() const;

    // The page widget the router shows on top, and what the user sees in the window.
    QWidget *topPage() const;

    // Fails the running test with what is still busy when the application's work does not end.
    void settle(const char *after);

private:
    SweepApp();
    bool start(QString &error);
    bool mapKeptInPanel(const QString &location) const;

    std::unique_ptr<HeldWallClock> m_clock;
    std::unique_ptr<devserver::DevServer> m_server;
    std::unique_ptr<AppHarness> m_app;
    bool m_ready = false;
    QString m_failure;
};

} // namespace moxil::test
