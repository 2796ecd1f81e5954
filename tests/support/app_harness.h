#pragma once

// The real application, driven whole: started as the desktop host starts it (appMain in an offscreen top-level
// window), signed in with the demo account through the sign-in screen, settled and grabbed with its dialogs. The
// sweeps, the journeys and moxil-screenshots run on it; what differs between them around it (the dev server's
// options, the environment, the keyring, the device position, the window's first size) stays theirs.
//
//   AppHarness app(server);                 // the API (and tile) addresses already point at `server`
//   if (!app.start(QSize(1280, 800), error) || !app.signIn(error)) ...
//   appRouter().go(QStringLiteral("/chats"));
//   if (!app.settle(error)) ...             // "still busy after 20000 ms: 1 request, spinner in ChatsTab"
//   const QImage picture = app.grab();
//
// Settling waits for the work the application has started to end, whatever it costs, and names what is still
// busy when it does not end in time; busyWork() lists that work.

#include <QCoroTask>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class QImage;
class QWidget;

namespace moxil {
class MyApp;
}

namespace moxil::devserver {
class DevServer;
}

namespace moxil::test {

class AppHarness {
public:
    // How long settling waits for the application's work to end before it fails.
    static constexpr int settleTimeoutMs = 20000;

    explicit AppHarness(devserver::DevServer &server);
    // Ends the application unless stop() did: its dialogs and window go, then the application logic
    // (appShutdown), before the server it talks to. What outlived that stop is lost: a caller calls stop() and
    // checks its answer (tests with support/stop_checks.h).
    ~AppHarness();
    // Ends the application now, as the destructor does; gives what outlived the stop (appShutdown's answer), empty
    // when everything ended. Later calls give an empty list.
    QStringList stop();
    AppHarness(const AppHarness &) = delete;
    AppHarness &operator=(const AppHarness &) = delete;

    // Each answers false with the reason in `error`.
    // Starts the application in a window of `size` (the desktop host's minimum, 360x560, at least) and shows it.
    bool start(QSize size, QString &error);
    // Types the demo account's e-mail and password into the sign-in screen, clicks its button and settles once
    // signed in (nothing is typed when a stored sign-in already holds).
    // Signs the demo account in and, unless told not to (a test holding answers back), settles.
    bool signIn(QString &error, bool thenSettle = true);

    QWidget &window() const { return *m_window; }
    MyApp *root() const;
    devserver::DevServer &server() const { return m_server; }

    // Runs the event loop until nothing is queued and busyWork() is empty; false with that work in `busy` when
    // it is not after `timeoutMs`.
    bool settle(QString &busy, int timeoutMs = settleTimeoutMs);
    // The same as a coroutine resumed by timers, so that it goes on inside a dialog's own event loop.
    QCoro::Task<bool> settleAsync(QString &busy, int timeoutMs = settleTimeoutMs);

    // Closes the window's overlays and the visible top-level dialogs.
    void closeDialogs();
    // The window at device pixel ratio 1, with every visible top-level dialog drawn centred on it.
    QImage grab() const;

private:
    devserver::DevServer &m_server;
    std::unique_ptr<QWidget> m_window;
    bool m_stopped = false;
};

// The work the application still does, one entry each: requests in flight, state holders' handlers running (not
// the tasks that wait for the user, nor any while a dialog or sheet waits for the user's answer), the
// real-time link connecting, and what pages in `window` wait for (a spinner shown, a map's tiles coming in or
// fading in, the map tab's or the chat creation's area load, rows of a conversation being measured, a map preview
// waiting for its picture, an avatar being fetched). Empty when there is none.
QStringList busyWork(const QWidget &window);

} // namespace moxil::test
