#pragma once

// One run of moxil-screenshots: the application started as the host starts it (platform services, appMain)
// in an offscreen top-level window, signed in with the demo account through the sign-in screen, then one
// router location after another rendered to PNG with QWidget::grab().

#include "screenshot_options.h"

#include <QString>

#include <functional>
#include <memory>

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
    // Runs the event loop until `done` holds or `timeoutMs` passed; answers whether it held.
    bool waitUntil(const std::function<bool()> &done, int timeoutMs);
    // Runs the event loop for at least `minimumMs`, then until the dev server saw no request for a while (the
    // app's network is idle), but no longer than a cap.
    void settle(int minimumMs);

    devserver::DevServer &m_server;
    std::unique_ptr<QWidget> m_window;
};

} // namespace moxil::screenshots
