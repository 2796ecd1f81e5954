#pragma once

// The production LocationService over QtPositioning. Without a position source (no plug-in, no daemon) the
// service reads as disabled and denied; an access error of the source reads as denied from then on.

#include "platform/location_service.h"

#include <QGeoPositionInfoSource>

#include <memory>

namespace moxil {

class QtLocationService final : public LocationService {
public:
    // How long one position request may take before it fails.
    static constexpr int requestTimeoutMs = 15000;

    // The system's default source.
    QtLocationService();
    // A given source (tests replay an NMEA log); nullptr means none.
    explicit QtLocationService(std::unique_ptr<QGeoPositionInfoSource> source);
    ~QtLocationService() override;

    QCoro::Task<bool> isServiceEnabled() override;
    QCoro::Task<Permission> checkPermission() override;
    // Qt 6.4 has no permission request: the answer is the current state.
    QCoro::Task<Permission> requestPermission() override;
    QCoro::Task<DevicePosition> currentPosition() override;

private:
    std::unique_ptr<QGeoPositionInfoSource> m_source;
    bool m_accessDenied = false;
    // Expires with the service: a request still waiting then must not touch it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace moxil
