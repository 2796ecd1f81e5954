#pragma once

// One run of moxil-screenshots: the application started as the host starts it (platform services, appMain)
// in an offscreen top-level window, signed in with the demo account through the sign-in screen, then one
// router location after another, optionally acted on (clicks, taps, typing), rendered to PNG with
// QWidget::grab(). A shot runs as a coroutine resumed by timers and its inputs are delivered from posted
// timers, so a modal dialog's own event loop (QDialog::exec) does not stop it: the shot is grabbed with the
// dialog centred on the window and the dialog is then rejected.

#include "screenshot_options.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

class QImage;
class QWidget;

namespace moxil::devserver {
class DevServer;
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

private:
    QCoro::Task<bool> takeShot(Shot shot, QString &error);
    // Closes the overlays in the window and the top-level dialogs.
    void closeDialogs();
    // The window with every visible top-level dialog drawn centred on it.
    QImage grabWithDialogs() const;
    // Runs the event loop until `done` holds or `timeoutMs` passed; answers whether it held.
    bool waitUntil(const std::function<bool()> &done, int timeoutMs);
    // Runs the event loop for at least `minimumMs`, then until the dev server saw no request for a while (the
    // app's network is idle), but no longer than a cap.
    // A coroutine, so that it goes on inside a dialog's event loop.
    QCoro::Task<void> settle(int minimumMs);

    devserver::DevServer &m_server;
    std::unique_ptr<QWidget> m_window;
};

} // namespace moxil::screenshots
