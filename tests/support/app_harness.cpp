#include "support/app_harness.h"

#include "demo_world.h"
#include "dev_server.h"

#include "presentation/app/app_entry.h"
#include "presentation/app/my_app.h"
#include "presentation/bloc/auth/auth_bloc.h"
#include "presentation/navigation/app_router.h"
#include "presentation/widgets/dialogs/modal_overlay.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoroTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <exception>
#include <functional>
#include <utility>

namespace moxil::test {

namespace {

constexpr int startTimeoutMs = 30000;
// A look at the work left, while some is, every so often.
constexpr std::chrono::milliseconds lookInterval { 5 };
// Events keep coming after this many passes: something reschedules itself at once.
constexpr int maxPasses = 200;

QCoro::Task<void> runAppMain(QWidget &window, bool &finished, bool &started, QString &failure)
{
    try {
        started = co_await appMain(window);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    finished = true;
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// Runs what is ready now (posted events, timers due, replies read), and what that makes ready, until nothing is;
// false when it never ran dry.
bool runReady()
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    for (int pass = 0; pass < maxPasses; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!dispatcher->processEvents(QEventLoop::AllEvents))
            return true;
    }
    return false;
}

// The work left once what is ready has run; empty when the application is idle.
QStringList lookAtWork(const QWidget &window)
{
    if (!runReady())
        return { QStringLiteral("events that keep coming") };
    return busyWork(window);
}

QString stillBusy(const QStringList &busy, int timeoutMs)
{
    return QStringLiteral("still busy after %1 ms: %2").arg(timeoutMs).arg(busy.join(QStringLiteral(", ")));
}

} // namespace

AppHarness::AppHarness(devserver::DevServer &server)
    : m_server(server)
{
}

AppHarness::~AppHarness()
{
    stop();
}

QStringList AppHarness::stop()
{
    if (std::exchange(m_stopped, true))
        return {};
    closeDialogs();
    // The root component goes before the server its requests talk to.
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // appShutdown runs the event loop itself until the network work it waits for has ended.
    return appShutdown();
}

MyApp *AppHarness::root() const
{
    return m_window ? m_window->findChild<MyApp *>() : nullptr;
}

bool AppHarness::start(QSize size, QString &error)
{
    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(QStringLiteral("harnessWindow"));
    m_window->setWindowTitle(QStringLiteral("Moxil"));
    // The desktop host's window minimum, so that a page's layout cannot hold the window wider than a user can
    // make it.
    m_window->setMinimumSize(360, 560);
    m_window->resize(size);
    bool finished = false;
    bool started = false;
    QString failure;
    QCoro::Task<void> task = runAppMain(*m_window, finished, started, failure);
    if (!waitUntil([&] { return finished; }, startTimeoutMs)) {
        error = QStringLiteral("the application did not start within %1 ms").arg(startTimeoutMs);
        return false;
    }
    if (!started) {
        error = QStringLiteral("the application could not start: ") + failure;
        return false;
    }
    m_window->show();
    return true;
}

bool AppHarness::signIn(QString &error, bool thenSettle)
{
    MyApp *app = root();
    if (!app) {
        error = QStringLiteral("the root component is missing");
        return false;
    }
    const auto authenticated = [app] { return std::holds_alternative<Authenticated>(app->authBloc().state()); };
    QLineEdit *email = nullptr;
    QLineEdit *password = nullptr;
    QAbstractButton *button = nullptr;
    const bool shown = waitUntil(
        [&] {
            email = m_window->findChild<QLineEdit *>(QStringLiteral("emailField"));
            password = m_window->findChild<QLineEdit *>(QStringLiteral("passwordField"));
            button = m_window->findChild<QAbstractButton *>(QStringLiteral("signInButton"));
            return authenticated() || (email && password && button && email->isVisible() && button->isEnabled());
        },
        startTimeoutMs);
    if (!shown) {
        error = QStringLiteral("the sign-in screen did not appear (at %1)").arg(appRouter().location());
        return false;
    }
    if (!authenticated()) {
        QTest::keyClicks(email, QString::fromLatin1(devserver::DemoWorld::demoEmail));
        QTest::keyClicks(password, QString::fromLatin1(devserver::DemoWorld::demoPassword));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    if (!waitUntil([&] { return authenticated() && !appRouter().location().startsWith(QLatin1String("/login")); },
            startTimeoutMs)) {
        error = QStringLiteral("the demo account did not sign in (at %1)").arg(appRouter().location());
        return false;
    }
    QString busy;
    if (thenSettle && !settle(busy)) {
        error = QStringLiteral("signed in, but ") + busy;
        return false;
    }
    return true;
}

bool AppHarness::settle(QString &busy, int timeoutMs)
{
    return QCoro::waitFor(settleAsync(busy, timeoutMs));
}

QCoro::Task<bool> AppHarness::settleAsync(QString &busy, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // What the end of the work sets off is queued for after the current event (a page saying its content
        // came, and the focus landing on it then: presentation/navigation/focus_landing.cpp); the look runs it
        // before it looks at the work left.
        const QStringList work = lookAtWork(*m_window);
        if (work.isEmpty())
            co_return true;
        if (clock.elapsed() >= timeoutMs) {
            busy = stillBusy(work, timeoutMs);
            co_return false;
        }
        co_await QCoro::sleepFor(lookInterval);
    }
}

void AppHarness::closeDialogs()
{
    if (m_window) {
        for (ModalOverlay *overlay : ModalOverlay::openOverlays(m_window.get()))
            overlay->dismiss();
    }
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
            dialog->reject();
    }
}

QImage AppHarness::grab() const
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
        painter.drawImage(
            QPoint((image.width() - picture.width()) / 2, (image.height() - picture.height()) / 2), picture);
    }
    return image;
}

} // namespace moxil::test
