/*
 * Each hook is a coroutine that finishes at once without reading its arguments, and instance()
 * hands out one service built on its first use.
 */
#include "services/analytics_service.h"

namespace moxil {

AnalyticsService &AnalyticsService::instance()
{
    static AnalyticsService service;
    return service;
}

QCoro::Task<void> AnalyticsService::logEvent(QString, QVariantMap)
{
    co_return;
}

QCoro::Task<void> AnalyticsService::setUserId(std::optional<QString>)
{
    co_return;
}

QCoro::Task<void> AnalyticsService::logSignUp()
{
    co_return;
}

QCoro::Task<void> AnalyticsService::logLogin()
{
    co_return;
}

} // namespace moxil
