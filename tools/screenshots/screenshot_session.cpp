#include "screenshot_session.h"

#include "demo_world.h"
#include "dev_server.h"

#include "core/navigation/app_router.h"
#include "presentation/app/app_entry.h"
#include "presentation/app/my_app.h"
#include "presentation/bloc/auth/auth_bloc.h"
#include "support/fake_backend.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <exception>

namespace moxil::screenshots {

namespace {

constexpr int quietMs = 600; // no request for this long: the app's network is idle
constexpr int settleCapMs = 15000; // beyond the minimum settle time
constexpr int signInTimeoutMs = 30000;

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

void ScreenshotSession::settle(int minimumMs)
{
    const moxil::test::FakeBackend &backend = m_server.backend();
    qsizetype seen = backend.requests().size();
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer quiet;
    quiet.start();
    waitUntil(
        [&] {
            // The server trims its record now and then, so any change of the count is activity.
            if (backend.requests().size() != seen) {
                seen = backend.requests().size();
                quiet.restart();
            }
            return clock.elapsed() >= minimumMs && quiet.elapsed() >= quietMs;
        },
        minimumMs + settleCapMs);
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
    m_window->resize(shot.width, shot.height);
    appRouter().go(shot.route);
    settle(shot.waitMs);

    const QImage image = m_window->grab().toImage();
    if (image.isNull()) {
        error = QStringLiteral("the window could not be grabbed");
        return false;
    }
    const QFileInfo target(shot.out);
    if (!QDir().mkpath(target.absolutePath()) || !image.save(target.absoluteFilePath(), "PNG")) {
        error = QStringLiteral("cannot write ") + target.absoluteFilePath();
        return false;
    }
    return true;
}

} // namespace moxil::screenshots
