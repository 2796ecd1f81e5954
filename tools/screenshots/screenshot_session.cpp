#include "screenshot_session.h"

#include "screenshot_actions.h"

#include "presentation/navigation/app_router.h"
#include "presentation/navigation/right_panel_controller.h"
#include "support/app_harness.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <chrono>

namespace moxil::screenshots {

namespace {

constexpr int actionSettleMs = 400; // after each action, before waiting for its work to end
// A location no route matches: its page is the plain not-found page, shown between two shots.
constexpr const char *blankLocation = "/screenshot-blank";

} // namespace

ScreenshotSession::ScreenshotSession(devserver::DevServer &server)
    : m_app(std::make_unique<test::AppHarness>(server))
{
}

ScreenshotSession::~ScreenshotSession() = default;

bool ScreenshotSession::start(int width, int height, QString &error)
{
    return m_app->start(QSize(width, height), error);
}

bool ScreenshotSession::signIn(QString &error)
{
    return m_app->signIn(error);
}

QStringList ScreenshotSession::stop()
{
    return m_app->stop();
}

QCoro::Task<bool> ScreenshotSession::settle(int minimumMs, QString &error)
{
    if (minimumMs > 0)
        co_await QCoro::sleepFor(std::chrono::milliseconds(minimumMs));
    QString busy;
    if (co_await m_app->settleAsync(busy))
        co_return true;
    error = busy;
    co_return false;
}

bool ScreenshotSession::take(const Shot &shot, QString &error)
{
    bool finished = false;
    bool written = false;
    auto run = [&]() -> QCoro::Task<void> {
        written = co_await takeShot(shot, error);
        finished = true;
    };
    QCoro::Task<void> task = run();
    // Each settling of the shot fails on its own; this only catches a coroutine that never resumes.
    const int capMs = shot.waitMs + int(shot.actions.size() + 2) * (actionSettleMs + test::AppHarness::settleTimeoutMs)
        + 30000;
    QElapsedTimer clock;
    clock.start();
    while (!finished) {
        if (clock.elapsed() >= capMs) {
            error = QStringLiteral("the shot did not finish");
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return written;
}

QCoro::Task<bool> ScreenshotSession::takeShot(Shot shot, QString &error)
{
    QWidget &window = m_app->window();
    // The first settling that did not end, with what was still busy: then no picture is written.
    QString busy;
    const auto settleFor = [&](int minimumMs, const QString &step) -> QCoro::Task<void> {
        QString work;
        if (!co_await settle(minimumMs, work) && busy.isEmpty())
            busy = step + QStringLiteral(": ") + work;
    };
    // Nothing of the previous shot stays: its overlays and dialogs go, and its pages (also those its actions
    // pushed, in the router or in the right-hand panel) give way to a blank page before the route is built
    // afresh at the shot's size.
    m_app->closeDialogs();
    RightPanelController::instance()->clearPanel();
    appRouter().go(QString::fromLatin1(blankLocation));
    co_await settleFor(0, QStringLiteral("the blank page"));
    window.resize(shot.width, shot.height);
    // Posted, so that a page which opens a modal loop while it is built cannot hold the shot up.
    QTimer::singleShot(0, &window, [route = shot.route, extra = shot.extra()] { appRouter().go(route, extra); });
    co_await settleFor(shot.waitMs, shot.route);

    bool acted = true;
    for (const ShotAction &action : shot.actions) {
        if (action.kind == ShotAction::Kind::wait) {
            co_await settleFor(action.waitMs, action.describe());
            continue;
        }
        std::function<void()> deliver;
        if (!prepareAction(window, action, deliver, error)) {
            error = action.describe() + QStringLiteral(": ") + error;
            acted = false;
            break;
        }
        QTimer::singleShot(0, &window, deliver);
        // A long press holds the button that long before it lets go.
        co_await settleFor(actionSettleMs + (action.kind == ShotAction::Kind::longPress ? action.waitMs : 0),
            action.describe());
    }

    QImage image;
    if (acted) {
        image = m_app->grab();
        if (image.isNull())
            error = QStringLiteral("the window could not be grabbed");
    }
    // A page whose work does not end would be pictured half done: the shot fails without a picture. One that
    // keeps the window larger than asked is at fault too: its picture is written, but the shot fails.
    const QSize asked(shot.width, shot.height);
    const bool sized = image.isNull() || image.size() == asked;
    if (!image.isNull() && !busy.isEmpty()) {
        error = QStringLiteral("did not settle after ") + busy;
        image = QImage();
    } else if (!sized) {
        error = QStringLiteral("the window is %1x%2, not %3x%4: the page asks for more room")
                    .arg(image.width())
                    .arg(image.height())
                    .arg(asked.width())
                    .arg(asked.height());
    }
    // Dialogs opened by the actions go, so their event loops end and the next shot starts clean.
    m_app->closeDialogs();
    if (image.isNull())
        co_return false;

    const QFileInfo target(shot.out);
    if (!QDir().mkpath(target.absolutePath()) || !image.save(target.absoluteFilePath(), "PNG")) {
        error = QStringLiteral("cannot write ") + target.absoluteFilePath();
        co_return false;
    }
    co_return sized;
}

} // namespace moxil::screenshots
