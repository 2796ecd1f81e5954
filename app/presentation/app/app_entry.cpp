#include "presentation/app/app_entry.h"

#include "core/di/service_locator.h"
#include "core/locale/locale_service.h"
#include "core/utils/background_task.h"
#include "core/utils/live_replies.h"
#include "core/utils/log_categories.h"
#include "core/utils/network_threads.h"
#include "data/datasources/remote/requests_in_flight.h"
#include "core/utils/map_image_cache.h"
#include "data/local/desktop_sqlite.h"
#include "platform/deep_links.h"
#include "platform/preferences_check.h"
#include "presentation/app/my_app.h"
#include "presentation/app/startup_probe.h"
#include "presentation/shell/injection_container.h"
#include "presentation/widgets/avatar_circle.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLayout>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <exception>
#include <functional>

namespace moxil {

namespace {

// How long a stop waits for the network work of the application to end.
constexpr int stopLimitMs = 5000;
constexpr int stopTurnMs = 5;

// Runs the event loop in short turns, aborting every reply still awaited at each, until `done`; false when the
// deadline came first. The turns let what the aborted requests resume run on: the cache's answers, a token read
// answered from memory on a timer, the requests they start in turn.
bool endNetworkWork(const std::function<bool()> &done, const QDeadlineTimer &deadline)
{
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        abortLiveReplies();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (done())
            break;
        QEventLoop turn;
        QTimer::singleShot(stopTurnMs, &turn, &QEventLoop::quit);
        turn.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return true;
}

void showStartFailure(QWidget &window, const QString &reason)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Moxil"), QStringLiteral("Moxil could not start."),
        QMessageBox::Close, &window);
    box.setObjectName(QStringLiteral("startFailureDialog"));
    box.setInformativeText(reason);
    box.exec();
}

} // namespace

QCoro::Task<bool> appMain(QWidget &window)
{
    QString failure;
    installStartupProbe();
    try {
        checkPreferencesStore();
        initDesktopSqlite();
        co_await initServiceLocator();
        LocaleService::init();
        startDetached(MapImageCache::cleanup(), QStringLiteral("Map snapshot clean-up"));
        const std::optional<QString> initialLink = DeepLinks::instance()->initialLink();

        auto *root = new MyApp(initialLink, &window);
        QLayout *layout = window.layout();
        if (!layout) {
            layout = new QVBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        layout->addWidget(root);
        co_return true;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    showStartFailure(window, failure);
    co_return false;
}

QStringList appShutdown()
{
    // What the closed windows left queued runs first: a coroutine whose dialog went with its window resumes
    // here (and ends) instead of staying suspended for the rest of the process.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Requests still waiting for an answer fail now, as when the backend is out of reach, while the services
    // they report to still exist; so do the ones started on that failure.
    const QDeadlineTimer deadline(stopLimitMs);
    endNetworkWork([] { return requestsInFlight() == 0 && liveReplies() == 0; }, deadline);
    sl.clear();
    AvatarCircle::releaseNetwork();
    // Operations outlive their services: the last ones (waiting for the cache or a timer) run to their end and
    // let go of the REST clients, whose network managers and threads must not outlive the application object.
    endNetworkWork(
        [] {
            return requestsInFlight() == 0 && liveReplies() == 0 && httpClientsAlive() == 0
                && liveNetworkThreads() == 0;
        },
        deadline);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QStringList outlived;
    if (const int requests = requestsInFlight())
        outlived << QStringLiteral("%1 requests in flight").arg(requests);
    for (const QString &holder : httpClientHolders())
        outlived << QStringLiteral("the REST client of %1").arg(holder);
    if (const int threads = liveNetworkThreads())
        outlived << QStringLiteral("%1 network threads").arg(threads);
    if (!outlived.isEmpty())
        qCWarning(taskLog).noquote() << "Stopping with what should have ended:" << outlived.join(QStringLiteral("; "));
    return outlived;
}

} // namespace moxil
