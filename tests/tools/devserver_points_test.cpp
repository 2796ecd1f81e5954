// moxil-devserver answers the point details page with the demo account: the events of a point as the viewer
// sees them, an event created from the owner's wallet, the QR token of a member and the owner's scan (once),
// renewal and reports with their refusals.

#include "core/utils/errors.h"
#include "data/datasources/remote/api_data_source.h"

#include "devserver_fixture.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace moxil {
namespace {

using test::awaitTask;

using test::refusal;

class DevServerPointsTest : public test::DevServerFixture { };

TEST_F(DevServerPointsTest, AnEventIsCreatedItsTokenScannedOnceAndTheBankPaysTheReward)
{
    const auto now = DateTime::now();
    const Event created = awaitTask(api->createEvent(203, QStringLiteral("Tour"), QString(), 2, 3,
        DateTime::fromMicros(now.micros() - 60'000'000, false),
        DateTime::fromMicros(now.micros() + 3'600'000'000LL, false)));
    EXPECT_EQ(created.status, QStringLiteral("active"));
    EXPECT_TRUE(created.isChatMember);
    // Only the point's owner creates events; too many participants are refused.
    EXPECT_EQ(refusal(api->createEvent(201, QStringLiteral("Not mine"), QString(), 0, 3, now, now)),
        "Only the point's owner can create events");
    EXPECT_EQ(refusal(api->createEvent(203, QStringLiteral("Huge"), QString(), 0, 101, now, now)), "Invalid event");

    const auto token = awaitTask(api->generateQRToken(QString::number(created.id)));
    EXPECT_FALSE(token.token.isEmpty());
    EXPECT_GT(token.expiresAt.micros(), now.micros());
    const auto scanned = awaitTask(api->scanEventQR(token.token));
    EXPECT_EQ(scanned.value("reward", 0), 2);
    EXPECT_EQ(refusal(api->scanEventQR(token.token)), "Invalid QR code");
    const QList<Event> events = awaitTask(api->getEventsForPoint(QStringLiteral("203")));
    const auto it = std::find_if(events.begin(), events.end(), [&](const Event &e) { return e.id == created.id; });
    ASSERT_NE(it, events.end());
    EXPECT_EQ(it->participantsCount, 1);
    EXPECT_TRUE(it->hasParticipated);
    EXPECT_EQ(refusal(api->generateQRToken(QString::number(created.id))), "You already received your reward");

    awaitTask(api->deleteEvent(QString::number(created.id)));
    EXPECT_EQ(refusal(api->deleteEvent(QString::number(created.id))), "Event not found");
}

TEST_F(DevServerPointsTest, RenewalAndReportsAnswerWithTheirRefusals)
{
    const Point point = awaitTask(api->getPointById(QStringLiteral("203")));
    const Point renewed = awaitTask(api->renewPoint(QStringLiteral("203")));
    ASSERT_TRUE(point.expiresAt && renewed.expiresAt);
    EXPECT_EQ(renewed.expiresAt->micros() - point.expiresAt->micros(), 2'592'000LL * 1'000'000);
    EXPECT_EQ(refusal(api->renewPoint(QStringLiteral("201"))), "Only the owner can renew the point");
    awaitTask(api->reportPoint(QStringLiteral("201"), QStringLiteral("spam")));
    EXPECT_EQ(refusal(api->reportPoint(QStringLiteral("201"), QStringLiteral("boring"))), "Unknown report reason");
}

} // namespace
} // namespace moxil
