#pragma once

// A LocationService for page tests: every answer is a field the test sets, and each call is counted.
// Install it with LocationService::setInstance(std::make_shared<FakeLocationService>(...)) and restore the
// default with setInstance(nullptr).

#include "core/utils/errors.h"
#include "platform/location_service.h"

#include <optional>

namespace moxil::test {

class FakeLocationService final : public LocationService {
public:
    bool serviceEnabled = true;
    Permission permission = Permission::granted;
    // What requestPermission() turns the permission into; absent keeps it.
    std::optional<Permission> permissionAfterRequest;
    // Absent: currentPosition() throws StateError.
    std::optional<DevicePosition> position = DevicePosition { 40.7128, -74.006 };

    int enabledChecks = 0;
    int permissionChecks = 0;
    int permissionRequests = 0;
    int positionRequests = 0;

    QCoro::Task<bool> isServiceEnabled() override
    {
        ++enabledChecks;
        co_return serviceEnabled;
    }
    QCoro::Task<Permission> checkPermission() override
    {
        ++permissionChecks;
        co_return permission;
    }
    QCoro::Task<Permission> requestPermission() override
    {
        ++permissionRequests;
        if (permissionAfterRequest)
            permission = *permissionAfterRequest;
        co_return permission;
    }
    QCoro::Task<DevicePosition> currentPosition() override
    {
        ++positionRequests;
        if (!position)
            throw StateError(QStringLiteral("No position"));
        co_return *position;
    }
};

} // namespace moxil::test
