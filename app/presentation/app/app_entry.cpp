#include "presentation/app/app_entry.h"

#include "core/di/service_locator.h"
#include "core/locale/locale_service.h"
#include "core/utils/background_task.h"
#include "core/utils/map_image_cache.h"
#include "data/local/desktop_sqlite.h"
#include "platform/deep_links.h"
#include "platform/preferences_check.h"
#include "presentation/app/my_app.h"
#include "presentation/app/startup_probe.h"
#include "presentation/shell/injection_container.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QMessageBox>
#include <QVBoxLayout>
#include <QWidget>

#include <exception>

namespace moxil {

namespace {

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

void appShutdown()
{
    // What the closed windows left queued runs first: a coroutine whose dialog went with its window resumes
    // here (and ends) instead of staying suspended for the rest of the process.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sl.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace moxil
