#pragma once

// A LocationService that is always on, granted and at one place: MOXIL_FAKE_POSITION="lat,lng" selects it
// for the dev setup and the screenshots.

#include "platform/location_service.h"

#include <QString>

#include <optional>

namespace moxil {

class FixedLocationService final : public LocationService {
public:
    explicit FixedLocationService(DevicePosition position)
        : m_position(position)
    {
    }

    // "lat,lng" with both in range; nothing otherwise.
    static std::optional<DevicePosition> parse(const QString &text);

    QCoro::Task<bool> isServiceEnabled() override { co_return true; }
    QCoro::Task<Permission> checkPermission() override { co_return Permission::granted; }
    QCoro::Task<Permission> requestPermission() override { co_return Permission::granted; }
    QCoro::Task<DevicePosition> currentPosition() override { co_return m_position; }

private:
    DevicePosition m_position;
};

} // namespace moxil
