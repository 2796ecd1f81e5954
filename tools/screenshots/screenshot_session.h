#pragma once

// One run of moxil-screenshots on the application harness (tests/support/app_harness.h): the application
// started in an offscreen top-level window, signed in with the demo account through the sign-in screen, then
// one router location after another, optionally acted on (clicks, taps, typing), rendered to PNG with
// QWidget::grab(). A shot runs as a coroutine resumed by timers and its inputs are delivered from posted
// timers, so a modal dialog's own event loop (QDialog::exec) does not stop it: the shot is grabbed with the
// dialog centred on the window and the dialog is then rejected. A shot whose page does not settle (its work
// does not end) fails, naming that work, and writes no picture.

#include "screenshot_options.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>

namespace moxil::devserver {
class DevServer;
}

namespace moxil::test {
class AppHarness;
}

namespace moxil::screenshots {

class ScreenshotSession {
public:
    explicit ScreenshotSession(devserver::DevServer &server);
    ~ScreenshotSession();

    // Each step answers false with the reason in `error`.
    bool start(int width, int height, QString &error);
    bool signIn(QString &error);
    bool take(const Shot &shot, QString &error);
    // Ends the application (AppHarness::stop); gives what outlived the stop, empty when everything ended.
    QStringList stop();

private:
    QCoro::Task<bool> takeShot(Shot shot, QString &error);
    // Runs the event loop for at least `minimumMs`, then until the application's work has ended; false with
    // that work named in `error` when it does not. A coroutine, so that it goes on inside a dialog's event loop.
    QCoro::Task<bool> settle(int minimumMs, QString &error);

    std::unique_ptr<test::AppHarness> m_app;
};

} // namespace moxil::screenshots
