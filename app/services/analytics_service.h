#pragma once

// The analytics hooks. They are called where sign-in, registration and chat activity happen, and do nothing:
// no analytics data leaves the device.

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace moxil {

class AnalyticsService {
public:
    static AnalyticsService &instance();

    QCoro::Task<void> logEvent(QString name, QVariantMap parameters = {});
    // The signed-in user's id as text; none after sign-out.
    QCoro::Task<void> setUserId(std::optional<QString> userId);
    QCoro::Task<void> logSignUp();
    QCoro::Task<void> logLogin();

private:
    AnalyticsService() = default;
};

} // namespace moxil
