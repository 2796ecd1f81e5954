#include "screenshot_session.h"

#include "demo_world.h"
#include "dev_server.h"

#include "presentation/app/app_entry.h"
#include "presentation/app/my_app.h"
#include "presentation/bloc/auth/auth_bloc.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/right_panel_controller.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "support/fake_backend.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoroTask>
#include <QCoroTimer>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <exception>

namespace moxil::screenshots {

namespace {

constexpr int quietMs = 600; // no request for this long: the app's network is idle
constexpr int settleCapMs = 15000; // beyond the minimum settle time
constexpr int signInTimeoutMs = 30000;
constexpr int actionSettleMs = 400; // after each action, before waiting for the network to go quiet
// A location no route matches: its page is the plain not-found page, shown between two shots.
constexpr const char *blankLocation = "/screenshot-blank";

QCoro::Task<void> runAppMain(QWidget &window, bool &finished, bool &started, QString &failure)
{
    try {
        started = co_await appMain(window);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    finished = true;
}

} // namespace

ScreenshotSession::ScreenshotSession(devserver::DevServer &server)
    : m_server(server)
{
}

ScreenshotSession::~ScreenshotSession()
{
    // The root component goes before the server its requests talk to.
    m_window.reset();
    QEventLoop().processEvents(QEventLoop::AllEvents, 50);
}

bool ScreenshotSession::waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

QCoro::Task<void> ScreenshotSession::settle(int minimumMs)
{
    const moxil::test::FakeBackend &backend = m_server.backend();
    qsizetype seen = backend.requests().size();
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer quiet;
    quiet.start();
    while (clock.elapsed() < minimumMs + settleCapMs) {
        // The server trims its record now and then, so any change of the count is activity.
        if (backend.requests().size() != seen) {
            seen = backend.requests().size();
            quiet.restart();
        }
        if (clock.elapsed() >= minimumMs && quiet.elapsed() >= quietMs)
            break;
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    }
}

bool ScreenshotSession::start(int width, int height, QString &error)
{
    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(QStringLiteral("screenshotWindow"));
    m_window->setWindowTitle(QStringLiteral("Moxil"));
    m_window->resize(width, height);

    bool finished = false;
    bool started = false;
    QString failure;
    QCoro::Task<void> task = runAppMain(*m_window, finished, started, failure);
    if (!waitUntil([&] { return finished; }, 30000)) {
        error = QStringLiteral("the application did not start within 30 s");
        return false;
    }
    if (!started) {
        error = QStringLiteral("the application could not start: ") + failure;
        return false;
    }
    m_window->show();
    return true;
}

bool ScreenshotSession::signIn(QString &error)
{
    auto *root = m_window->findChild<MyApp *>();
    if (!root) {
        error = QStringLiteral("the root component is missing");
        return false;
    }
    const auto authenticated = [root] { return std::holds_alternative<Authenticated>(root->authBloc().state()); };

    QLineEdit *email = nullptr;
    QLineEdit *password = nullptr;
    QAbstractButton *button = nullptr;
    const bool ready = waitUntil(
        [&] {
            if (authenticated())
                return true;
            email = m_window->findChild<QLineEdit *>(QStringLiteral("emailField"));
            password = m_window->findChild<QLineEdit *>(QStringLiteral("passwordField"));
            button = m_window->findChild<QAbstractButton *>(QStringLiteral("signInButton"));
            return email && password && button && email->isVisible() && button->isEnabled();
        },
        signInTimeoutMs);
    if (!ready) {
        error = QStringLiteral("the sign-in screen did not appear (location %1)").arg(appRouter().location());
        return false;
    }
    if (!authenticated()) {
        email->setText(QString::fromLatin1(devserver::DemoWorld::demoEmail));
        password->setText(QString::fromLatin1(devserver::DemoWorld::demoPassword));
        button->click();
    }
    if (!waitUntil([&] { return authenticated() && !appRouter().location().startsWith(QLatin1String("/login")); },
            signInTimeoutMs)) {
        error = QStringLiteral("the demo account did not sign in (location %1)").arg(appRouter().location());
        return false;
    }
    return true;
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
    // The shot's own settling is capped; this only catches a coroutine that never resumes.
    const int capMs = shot.waitMs + settleCapMs + int(shot.actions.size()) * (actionSettleMs + settleCapMs) + 30000;
    if (!waitUntil([&] { return finished; }, capMs)) {
        error = QStringLiteral("the shot did not finish");
        return false;
    }
    return written;
}

QCoro::Task<bool> ScreenshotSession::takeShot(Shot shot, QString &error)
{
    // Nothing of the previous shot stays: its overlays and dialogs go, and its pages (also those its actions
    // pushed, in the router or in the right-hand panel) give way to a blank page before the route is built
    // afresh at the shot's size.
    closeDialogs();
    RightPanelController::instance()->clearPanel();
    appRouter().go(QString::fromLatin1(blankLocation));
    co_await settle(0);
    m_window->resize(shot.width, shot.height);
    // Posted, so that a page which opens a modal loop while it is built cannot hold the shot up.
    QTimer::singleShot(0, m_window.get(), [route = shot.route, extra = shot.extra()] { appRouter().go(route, extra); });
    co_await settle(shot.waitMs);

    bool acted = true;
    for (const ShotAction &action : shot.actions) {
        if (action.kind == ShotAction::Kind::wait) {
            co_await settle(action.waitMs);
            continue;
        }
        std::function<void()> deliver;
        if (!prepareAction(*m_window, action, deliver, error)) {
            error = action.describe() + QStringLiteral(": ") + error;
            acted = false;
            break;
        }
        QTimer::singleShot(0, m_window.get(), deliver);
        // A long press holds the button that long before it lets go.
        co_await settle(actionSettleMs + (action.kind == ShotAction::Kind::longPress ? action.waitMs : 0));
    }

    QImage image;
    if (acted) {
        image = grabWithDialogs();
        if (image.isNull())
            error = QStringLiteral("the window could not be grabbed");
    }
    // A page that keeps the window larger than asked is a fault of the page: its picture is written, but the
    // shot fails.
    const QSize asked(shot.width, shot.height);
    const bool sized = image.isNull() || image.size() == asked;
    if (!sized) {
        error = QStringLiteral("the window is %1x%2, not %3x%4: the page asks for more room")
                    .arg(image.width())
                    .arg(image.height())
                    .arg(asked.width())
                    .arg(asked.height());
    }
    // Dialogs opened by the actions go, so their event loops end and the next shot starts clean.
    closeDialogs();
    if (image.isNull())
        co_return false;

    const QFileInfo target(shot.out);
    if (!QDir().mkpath(target.absolutePath()) || !image.save(target.absoluteFilePath(), "PNG")) {
        error = QStringLiteral("cannot write ") + target.absoluteFilePath();
        co_return false;
    }
    co_return sized;
}

void ScreenshotSession::closeDialogs()
{
    for (ModalOverlay *overlay : ModalOverlay::openOverlays(m_window.get()))
        overlay->dismiss();
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
            dialog->reject();
    }
}

QImage ScreenshotSession::grabWithDialogs() const
{
    QImage image = m_window->grab().toImage();
    if (image.isNull())
        return image;
    QPainter painter(&image);
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(top);
        if (!dialog || !dialog->isVisible())
            continue;
        const QImage picture = dialog->grab().toImage();
        const QPoint corner((image.width() - picture.width()) / 2, (image.height() - picture.height()) / 2);
        painter.drawImage(corner, picture);
    }
    return image;
}

} // namespace moxil::screenshots
