/*
 * Keeps the process-wide LocationService and holds the shared access check, plus the bodies of the
 * fixed-position and QtPositioning services. instance() builds the default lazily under a mutex: a
 * FixedLocationService when MOXIL_FAKE_POSITION parses, QtLocationService otherwise. setInstance
 * swaps it and keeps the old one alive. QtLocationService answers a position request by waiting on
 * one timer, which is fired by the source's answer, error or destruction, or by the time-out. An
 * access error sets a flag that later permission checks read as denied.
 */
#include "platform/location_service.h"
#include "core/utils/log_categories.h"

#include "core/utils/errors.h"
#include "platform/fixed_location_service.h"
#include "platform/qt_location_service.h"

#include <QCoroTimer>
#include <QDebug>
#include <QGeoCoordinate>
#include <QGeoPositionInfo>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <mutex>
#include <vector>

namespace moxil {

namespace {

std::mutex instanceMutex;
// Null until the first instance() call; after setInstance(nullptr) the next call builds the
// default again.
std::shared_ptr<LocationService> currentInstance;
// References handed out by instance() stay valid after a replacement: replaced services live on.
std::vector<std::shared_ptr<LocationService>> retiredInstances;

std::shared_ptr<LocationService> makeDefault()
{
    const QString fake = qEnvironmentVariable("MOXIL_FAKE_POSITION");
    // A malformed value only warns and falls back to QtLocationService.
    if (!fake.isEmpty()) {
        if (const auto position = FixedLocationService::parse(fake))
            return std::make_shared<FixedLocationService>(*position);
        qWarning().noquote() << "MOXIL_FAKE_POSITION is not \"lat,lng\":" << fake;
    }
    return std::make_shared<QtLocationService>();
}

} // namespace

QCoro::Task<LocationService::Access> LocationService::ensureAccess()
{
    if (!co_await isServiceEnabled())
        co_return Access::serviceOff;
    Permission permission = co_await checkPermission();
    // Only a plain denial is asked again; deniedForever is never requested.
    if (permission == Permission::denied)
        permission = co_await requestPermission();
    switch (permission) {
    case Permission::granted:
        co_return Access::granted;
    case Permission::denied:
        co_return Access::denied;
    case Permission::deniedForever:
        break;
    }
    co_return Access::deniedForever;
}

LocationService &LocationService::instance()
{
    std::lock_guard lock(instanceMutex);
    if (!currentInstance)
        currentInstance = makeDefault();
    // The reference outlives a later replacement because the replaced service moves to
    // retiredInstances.
    return *currentInstance;
}

void LocationService::setInstance(std::shared_ptr<LocationService> service)
{
    std::lock_guard lock(instanceMutex);
    // Nothing in this file empties retiredInstances, so each replaced service lives until the
    // process ends.
    if (currentInstance)
        retiredInstances.push_back(std::move(currentInstance));
    currentInstance = std::move(service);
}

// ---- Fixed position

std::optional<DevicePosition> FixedLocationService::parse(const QString &text)
{
    // "52.5,13.4" gives two parts; decimal commas, as in "52,5,13,4", give four and are refused.
    const QStringList parts = text.split(u',');
    if (parts.size() != 2)
        return std::nullopt;
    bool latOk = false;
    bool lngOk = false;
    const double latitude = parts[0].trimmed().toDouble(&latOk);
    const double longitude = parts[1].trimmed().toDouble(&lngOk);
    // The range checks are inclusive: 90 and -180 pass, 90.1 does not. isfinite keeps out
    // infinities and NaN.
    if (!latOk || !lngOk || !std::isfinite(latitude) || !std::isfinite(longitude) || std::fabs(latitude) > 90
        || std::fabs(longitude) > 180)
        return std::nullopt;
    return DevicePosition { latitude, longitude };
}

// ---- QtPositioning

QtLocationService::QtLocationService()
    : QtLocationService(std::unique_ptr<QGeoPositionInfoSource>(QGeoPositionInfoSource::createDefaultSource(nullptr)))
{
}

QtLocationService::QtLocationService(std::unique_ptr<QGeoPositionInfoSource> source)
    : m_source(std::move(source))
{
    if (!m_source)
        qCDebug(platformLog) << "LocationService: no position source on this system";
}

QtLocationService::~QtLocationService() = default;

QCoro::Task<bool> QtLocationService::isServiceEnabled()
{
    co_return m_source != nullptr;
}

QCoro::Task<LocationService::Permission> QtLocationService::checkPermission()
{
    // With no source, with an access error seen earlier, or with the source's current error an
    // access error, the answer is denied.
    if (!m_source || m_accessDenied || m_source->error() == QGeoPositionInfoSource::AccessError)
        co_return Permission::denied;
    co_return Permission::granted;
}

QCoro::Task<LocationService::Permission> QtLocationService::requestPermission()
{
    co_return co_await checkPermission();
}

QCoro::Task<DevicePosition> QtLocationService::currentPosition()
{
    // The guard turns null if the source is deleted while the coroutine waits.
    QPointer<QGeoPositionInfoSource> source = m_source.get();
    if (!source)
        throw StateError(QStringLiteral("No position source is available"));

    // The timer is both the guard against a source that never answers and the signal the answer wakes.
    QTimer wake;
    wake.setSingleShot(true);
    std::optional<QGeoCoordinate> found;
    std::optional<QGeoPositionInfoSource::Error> error;
    QObject context;
    // The source's destruction wakes the wait at once, with nothing found, so the request throws
    // instead of running out its time-out.
    QObject::connect(source, &QObject::destroyed, &context, [&] { wake.start(0); });
    QObject::connect(source, &QGeoPositionInfoSource::positionUpdated, &context, [&](const QGeoPositionInfo &info) {
        // Only the first valid coordinate or error counts; later updates are ignored.
        if (found || error || !info.isValid() || !info.coordinate().isValid())
            return;
        found = info.coordinate();
        wake.start(0);
    });
    QObject::connect(source, &QGeoPositionInfoSource::errorOccurred, &context, [&](QGeoPositionInfoSource::Error e) {
        if (found || error)
            return;
        error = e;
        wake.start(0);
    });
    // One second past the request's own time-out, so the source's time-out error normally arrives
    // first. An answer restarts the timer at 0 to wake at once.
    wake.start(requestTimeoutMs + 1000);
    source->requestUpdate(requestTimeoutMs);
    // Copied before suspending: if the service is destroyed meanwhile, the expired pointer keeps
    // m_accessDenied untouched.
    const std::weak_ptr<bool> alive = m_alive;
    // Awaited as a timer, not through its private timeout signal: Qt 6.4 hands that signal's tag argument to a
    // functor as a null reference.
    co_await wake;

    if (error == QGeoPositionInfoSource::AccessError && !alive.expired())
        m_accessDenied = true;
    if (!found) {
        // Either the source's error code or the time-out in milliseconds.
        throw StateError(error ? QStringLiteral("The position source failed (error %1)").arg(int(*error))
                               : QStringLiteral("No position within %1 ms").arg(requestTimeoutMs));
    }
    co_return DevicePosition { found->latitude(), found->longitude() };
}

} // namespace moxil
