// The location service: the QtPositioning one over an NMEA log and without any source, the fixed position
// of MOXIL_FAKE_POSITION, and replacing the process-wide instance.

#include "core/utils/errors.h"
#include "platform/fixed_location_service.h"
#include "platform/qt_location_service.h"
#include "support/wait.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace moxil;
using moxil::test::awaitTask;

namespace {

// 48 deg 07.038' N, 11 deg 31.000' E, three fixes a second apart.
const char *const nmeaLog = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\n"
                            "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\n"
                            "$GPRMC,123520,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*60\n"
                            "$GPGGA,123520,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*4D\n"
                            "$GPRMC,123521,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*61\n"
                            "$GPGGA,123521,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*4C\n";

} // namespace

TEST(QtLocationService, WithoutASourceIsDisabledAndDenied)
{
    QtLocationService service { std::unique_ptr<QGeoPositionInfoSource>() };
    EXPECT_FALSE(awaitTask(service.isServiceEnabled()));
    EXPECT_EQ(awaitTask(service.checkPermission()), LocationService::Permission::denied);
    EXPECT_EQ(awaitTask(service.requestPermission()), LocationService::Permission::denied);
    EXPECT_THROW(awaitTask(service.currentPosition()), StateError);
}

TEST(QtLocationService, ReadsThePositionFromAnNmeaReplay)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile log(dir.filePath(QStringLiteral("drive.nmea")));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write(nmeaLog);
    log.close();

    std::unique_ptr<QGeoPositionInfoSource> source(QGeoPositionInfoSource::createSource(
        QStringLiteral("nmea"), { { QStringLiteral("nmea.source"), log.fileName() } }, nullptr));
    if (!source)
        GTEST_SKIP() << "the NMEA position plug-in is not installed";
    QtLocationService service { std::move(source) };
    EXPECT_TRUE(awaitTask(service.isServiceEnabled()));
    EXPECT_EQ(awaitTask(service.checkPermission()), LocationService::Permission::granted);

    const DevicePosition position = awaitTask(service.currentPosition());
    EXPECT_NEAR(position.latitude, 48 + 7.038 / 60, 1e-6);
    EXPECT_NEAR(position.longitude, 11 + 31.0 / 60, 1e-6);
}

TEST(FixedLocationService, ParsesLatitudeCommaLongitude)
{
    struct Case {
        const char *text;
        bool valid;
        double latitude;
        double longitude;
    };
    const Case cases[] = {
        { "40.7128,-74.006", true, 40.7128, -74.006 },
        { " 55.75 , 37.61 ", true, 55.75, 37.61 },
        { "-90,180", true, -90, 180 },
        { "90.5,0", false, 0, 0 },
        { "0,-180.1", false, 0, 0 },
        { "40.7128", false, 0, 0 },
        { "1,2,3", false, 0, 0 },
        { "north,east", false, 0, 0 },
        { "nan,1", false, 0, 0 },
        { "", false, 0, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = FixedLocationService::parse(QString::fromLatin1(c.text));
        ASSERT_EQ(parsed.has_value(), c.valid);
        if (parsed) {
            EXPECT_EQ(parsed->latitude, c.latitude);
            EXPECT_EQ(parsed->longitude, c.longitude);
        }
    }
}

TEST(LocationServiceInstance, TheFakePositionSettingAndReplacement)
{
    qputenv("MOXIL_FAKE_POSITION", "51.5,-0.12");
    LocationService::setInstance(nullptr);
    LocationService &fromSetting = LocationService::instance();
    EXPECT_TRUE(awaitTask(fromSetting.isServiceEnabled()));
    EXPECT_EQ(awaitTask(fromSetting.requestPermission()), LocationService::Permission::granted);
    const DevicePosition position = awaitTask(fromSetting.currentPosition());
    EXPECT_EQ(position.latitude, 51.5);
    EXPECT_EQ(position.longitude, -0.12);

    auto replacement = std::make_shared<FixedLocationService>(DevicePosition { 1, 2 });
    LocationService::setInstance(replacement);
    EXPECT_EQ(&LocationService::instance(), replacement.get());
    // A reference taken before the replacement still works.
    EXPECT_EQ(awaitTask(fromSetting.currentPosition()).latitude, 51.5);

    LocationService::setInstance(nullptr);
    EXPECT_NE(&LocationService::instance(), replacement.get());
    qunsetenv("MOXIL_FAKE_POSITION");
    LocationService::setInstance(nullptr);
}
