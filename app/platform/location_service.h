#pragma once

// The device position for the map screens. Qt 6.4 has no permission API and Linux no settings page to open:
// a missing position source or an access error reads as "denied", and the screens show a hint where a phone
// would open the system's settings. The production service wraps QtPositioning; tests and the dev setup
// install a fake (or a fixed position from MOXIL_FAKE_POSITION="lat,lng").

#include <QCoroTask>

#include <memory>

namespace moxil {

struct DevicePosition {
    double latitude = 0;
    double longitude = 0;
};

class LocationService {
public:
    enum class Permission { granted, denied, deniedForever };

    virtual ~LocationService() = default;

    virtual QCoro::Task<bool> isServiceEnabled() = 0;
    virtual QCoro::Task<Permission> checkPermission() = 0;
    virtual QCoro::Task<Permission> requestPermission() = 0;
    // Throws StateError when no position can be had.
    virtual QCoro::Task<DevicePosition> currentPosition() = 0;

    enum class Access { granted, serviceOff, denied, deniedForever };
    // The services first, then the permission, asked for once when it is denied.
    QCoro::Task<Access> ensureAccess();

    // The process-wide service: the QtPositioning one unless a test or MOXIL_FAKE_POSITION replaced it.
    static LocationService &instance();
    static void setInstance(std::shared_ptr<LocationService> service); // nullptr restores the default
};

} // namespace moxil
