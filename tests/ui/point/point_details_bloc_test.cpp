/*
 * Tests PointDetailsBloc and QrTokenBloc without widgets, against the fixture's fake backend and
 * location service. makeBloc builds a details bloc for a key and records every notice it emits
 * into notices. loaded waits until the point, its events and the current user have all arrived,
 * and each test needs that before it adds events. Table-driven tests clear the recorded requests
 * and notices and serve the point again on each row, then judge the bloc by its first notice and
 * by the requests it sent, counted by method and path. The QR tests give QrTokenBloc a clock that
 * returns a local DateTime by reference, so the test moves time by hand and calls tick once per
 * simulated second.
 */
#include "presentation/bloc/point/point_details_bloc.h"
#include "presentation/bloc/point/point_rules.h"
#include "presentation/bloc/point/qr_token_bloc.h"
#include "ui/point/point_fixture.h"

#include <QDateTime>

#include <numbers>

namespace moxil {
namespace {

using test::json;

class PointDetailsBlocTest : public test::PointScreenTest {
protected:
    std::unique_ptr<PointDetailsBloc> makeBloc(const QString &key)
    {
        // The bloc gets the raw location service, and the fixture's shared pointer holds it for
        // longer than any bloc made in a test body.
        auto bloc = std::make_unique<PointDetailsBloc>(key, api, location.get());
        // Notices from every bloc land in the same list until a test clears it.
        QObject::connect(bloc.get(), &PointDetailsBloc::notice, [this](const PointNotice &n) { notices.append(n); });
        return bloc;
    }
    bool loaded(PointDetailsBloc &bloc)
    {
        // All three must hold, because the point arriving alone does not mean the events or the
        // viewer have arrived.
        return test::eventually([&] {
            return !bloc.state().loading && !bloc.state().eventsLoading && bloc.state().currentUserId.has_value();
        });
    }
    QList<PointNotice> notices;
};

TEST_F(PointDetailsBlocTest, KeysPickTheirEndpointWithTheKeyAsGiven)
{
    struct Case {
        const char *key;
        const char *path;
    };
    // Digit-only keys, leading zeros kept, go to /points/<key>. Any other key goes to
    // /routing/point/ with its text percent-encoded, so "a/b" becomes a%2Fb and adds no path
    // level.
    for (const Case &c :
        { Case { "123", "/points/123" }, Case { "007", "/points/007" }, Case { "cafe_123", "/routing/point/cafe_123" },
            Case { "42abc", "/routing/point/42abc" }, Case { "a/b", "/routing/point/a%2Fb" } }) {
        // Cleared for each key so the count below sees only this bloc's requests.
        backend->clearRequests();
        auto bloc = makeBloc(QString::fromLatin1(c.key));
        bloc->start();
        ASSERT_TRUE(test::eventually([&] { return !bloc->state().loading; })) << c.key;
        // On failure the message lists every request the bloc made, which shows the path it took
        // instead.
        EXPECT_EQ(backend->requestsTo("GET", QString::fromLatin1(c.path)).size(), 1) << c.key << " " << [&] {
            std::string all;
            for (const auto &r : backend->requests())
                all += r.method.toStdString() + " " + r.path.toStdString() + "; ";
            return all;
        }();
        EXPECT_TRUE(bloc->state().showsError()) << c.key; // nothing canned: 404
    }
}

TEST_F(PointDetailsBlocTest, LoadsPointRolesAndEvents)
{
    // Owner 7 and viewer 9 differ, so the viewer is another user. Of event 1 (upcoming) and event
    // 2 (active), activeEvent picks 2.
    servePoint(7, 9, json::array({ test::eventJson(1, "upcoming"), test::eventJson(2, "active") }));
    auto bloc = makeBloc(QStringLiteral("5"));
    bloc->start();
    ASSERT_TRUE(loaded(*bloc));
    const PointDetailsState &s = bloc->state();
    ASSERT_TRUE(s.point.has_value()) << s.errorText.value_or(QString()).toStdString();
    EXPECT_EQ(s.point->name, QStringLiteral("Harbour Café"));
    // The count 3 comes from pointJson's favorites_count.
    EXPECT_EQ(s.favoritesCount, 3);
    EXPECT_TRUE(s.isOtherUser());
    EXPECT_FALSE(s.isOwner());
    ASSERT_EQ(s.events.size(), 2);
    EXPECT_EQ(s.activeEvent()->id, 2);
}

TEST_F(PointDetailsBlocTest, FavouriteReplyWithoutFieldsFlipsTheFlagAndKeepsTheCount)
{
    servePoint(7, 9);
    // The favourite reply carries an empty data object, so the bloc has to keep the count it
    // already had.
    backend->reply("POST", QStringLiteral("/points/5/favorite"), 200, { { "data", json::object() } });
    auto bloc = makeBloc(QStringLiteral("5"));
    bloc->start();
    ASSERT_TRUE(loaded(*bloc));
    bloc->add(TogglePointFavoriteEvent {});
    bloc->add(TogglePointFavoriteEvent {}); // ignored while the first runs
    // favoriteBusy is set straight after add, before any reply arrives.
    EXPECT_TRUE(bloc->state().favoriteBusy);
    ASSERT_TRUE(test::eventually([&] { return !bloc->state().favoriteBusy; }));
    // is_favorited starts false in pointJson, so a single toggle reads true.
    EXPECT_TRUE(bloc->state().favorite);
    EXPECT_EQ(bloc->state().favoritesCount, 3);
    // A single POST shows the second toggle was dropped.
    EXPECT_EQ(backend->requestsTo("POST", QStringLiteral("/points/5/favorite")).size(), 1);
}

TEST_F(PointDetailsBlocTest, CheckinSendsOnlyWithin300Metres)
{
    const double point = 59.4372;
    // Moves the latitude north by the given metres: metres / kEarthRadiusMeters is the arc in
    // radians, and times 180/π it is in degrees. The longitude stays the point's, so the distance
    // is that arc alone.
    const auto shifted
        = [&](double metres) { return point + metres / pointrules::kEarthRadiusMeters * 180.0 / std::numbers::pi; };
    struct Case {
        double metres;
        bool sent;
    };
    // 300 m sends and 300.5 m does not, so the limit includes exactly 300 m.
    for (const Case &c : { Case { 300.0, true }, Case { 300.5, false } }) {
        backend->clearRequests();
        notices.clear();
        servePoint(7, 9);
        backend->reply("POST", QStringLiteral("/checkins"), 200,
            { { "data", { { "daily_count", 1 }, { "remaining_free", 4 }, { "daily_free_limit", 5 } } } });
        // Only the latitude is shifted from the point's own 59.4372, 24.7453.
        location->position = DevicePosition { shifted(c.metres), 24.7453 };
        auto bloc = makeBloc(QStringLiteral("5"));
        bloc->start();
        ASSERT_TRUE(loaded(*bloc));
        bloc->add(CheckinAtPointEvent {});
        bloc->add(CheckinAtPointEvent {}); // a second tap while it runs does nothing
        // Waits both for the run to end and for a notice, because the warning and the success each
        // arrive as a notice.
        ASSERT_TRUE(test::eventually([&] { return !bloc->state().checkingIn && !notices.isEmpty(); }));
        const auto sent = backend->requestsTo("POST", QStringLiteral("/checkins"));
        ASSERT_EQ(sent.size(), c.sent ? 1 : 0) << c.metres;
        if (c.sent) {
            // chat_id and point_id are sent as strings: "11" from the point's chat_id 11 and "5"
            // for point 5.
            EXPECT_EQ(sent[0].body["chat_id"], "11");
            EXPECT_EQ(sent[0].body["point_id"], "5");
            EXPECT_EQ(sent[0].body["notify_chat"], true);
            EXPECT_EQ(notices.constFirst().message, PointNotice::Message::CheckinSuccessful);
            // The point is read again after a check-in.
            EXPECT_TRUE(
                test::eventually([&] { return backend->requestsTo("GET", QStringLiteral("/points/5")).size() == 2; }));
        } else {
            EXPECT_EQ(notices.constFirst().kind, PointNotice::Kind::Warning);
            EXPECT_EQ(notices.constFirst().message, PointNotice::Message::CheckinTooFar);
        }
    }
}

TEST_F(PointDetailsBlocTest, CheckinPermissionAndRefusals)
{
    // Each row gives the permission before check-in, what asking yields (nullopt when it is never
    // asked), how often it is asked, the check-in reply status with 0 for nothing sent, the
    // reply's error text, and the expected notice kind.
    struct Case {
        LocationService::Permission permission;
        std::optional<LocationService::Permission> afterRequest;
        int requests;
        int checkinStatus; // 0: not sent
        const char *error;
        PointNotice::Kind kind;
    };
    // denied is asked once and stays refused; deniedForever is never asked; denied then granted
    // goes on to send. The last two rows differ only in the 403 error text, which picks
    // EmailNotVerified or a plain Error.
    const Case cases[] = {
        { LocationService::Permission::denied, LocationService::Permission::denied, 1, 0, "",
            PointNotice::Kind::Plain },
        { LocationService::Permission::deniedForever, std::nullopt, 0, 0, "", PointNotice::Kind::Plain },
        { LocationService::Permission::denied, LocationService::Permission::granted, 1, 400, "insufficient funds",
            PointNotice::Kind::InsufficientFunds },
        { LocationService::Permission::granted, std::nullopt, 0, 403, "email_not_verified",
            PointNotice::Kind::EmailNotVerified },
        { LocationService::Permission::granted, std::nullopt, 0, 403, "Join the chat to check in",
            PointNotice::Kind::Error },
    };
    for (const Case &c : cases) {
        backend->clearRequests();
        notices.clear();
        servePoint(7, 9);
        if (c.checkinStatus)
            backend->reply("POST", QStringLiteral("/checkins"), c.checkinStatus, { { "error", c.error } });
        location->permission = c.permission;
        location->permissionAfterRequest = c.afterRequest;
        // The fake is shared by every row, so its request counter is zeroed each time.
        location->permissionRequests = 0;
        auto bloc = makeBloc(QStringLiteral("5"));
        bloc->start();
        ASSERT_TRUE(loaded(*bloc));
        bloc->add(CheckinAtPointEvent {});
        ASSERT_TRUE(test::eventually([&] { return !bloc->state().checkingIn && !notices.isEmpty(); }));
        EXPECT_EQ(location->permissionRequests, c.requests) << c.error;
        EXPECT_EQ(backend->requestsTo("POST", QStringLiteral("/checkins")).size(), c.checkinStatus ? 1 : 0);
        EXPECT_EQ(notices.constFirst().kind, c.kind) << c.error;
        // When nothing is sent the notice is the location error, whichever kind it carries.
        if (c.checkinStatus == 0) {
            EXPECT_EQ(notices.constFirst().message, PointNotice::Message::CheckinLocationError);
        }
        // A refused check-in does not reload the point.
        EXPECT_EQ(backend->requestsTo("GET", QStringLiteral("/points/5")).size(), 1);
    }
}

TEST_F(PointDetailsBlocTest, RenewReplacesThePointAndKeepsTheFavourites)
{
    servePoint(9, 9);
    // The renewed point is point 5 again, with a later expiry and favorites_count 99.
    json renewed = test::pointJson(5, 9);
    renewed["expires_at"] = "2026-03-03T10:00:00Z";
    renewed["favorites_count"] = 99;
    backend->reply("POST", QStringLiteral("/points/5/renew"), 200, { { "data", renewed } });
    auto bloc = makeBloc(QStringLiteral("5"));
    bloc->start();
    ASSERT_TRUE(loaded(*bloc));
    // Owner 9 viewed by user 9 makes the viewer the owner, who may renew.
    EXPECT_TRUE(bloc->state().isOwner());
    bloc->add(RenewPointEvent {});
    // The second renew is dropped while the first runs, as the single POST shows.
    bloc->add(RenewPointEvent {});
    ASSERT_TRUE(test::eventually([&] { return !bloc->state().renewing && !notices.isEmpty(); }));
    EXPECT_EQ(backend->requestsTo("POST", QStringLiteral("/points/5/renew")).size(), 1);
    EXPECT_EQ(notices.constFirst().message, PointNotice::Message::Renewed);
    EXPECT_EQ(bloc->state().point->expiresAt->toIsoString().left(10), QStringLiteral("2026-03-03"));
    // The count stays at 3 from the first load and does not take the renewed reply's 99.
    EXPECT_EQ(bloc->state().favoritesCount, 3);
}

TEST_F(PointDetailsBlocTest, ScanReportsTheRewardAndReloadsEvents)
{
    servePoint(9, 9, json::array({ test::eventJson(2, "active") }));
    backend->reply(
        "POST", QStringLiteral("/events/scan"), 200, { { "data", { { "reward", 5 }, { "participant_user_id", 3 } } } });
    auto bloc = makeBloc(QStringLiteral("5"));
    bloc->start();
    ASSERT_TRUE(loaded(*bloc));
    bloc->add(ScanEventTokenEvent { QStringLiteral("tok-1") });
    ASSERT_TRUE(test::eventually([&] { return !notices.isEmpty() && !bloc->state().eventsLoading; }));
    EXPECT_EQ(backend->requestsTo("POST", QStringLiteral("/events/scan"))[0].body["token"], "tok-1");
    EXPECT_EQ(notices.constFirst().message, PointNotice::Message::ScanReward);
    EXPECT_EQ(notices.constFirst().amount, 5);
    // Two GETs of the point's events: the first load and the reload after the scan.
    EXPECT_TRUE(
        test::eventually([&] { return backend->requestsTo("GET", QStringLiteral("/events/point/5")).size() == 2; }));
}

TEST_F(PointDetailsBlocTest, QrTokenCountdownSurvivesClockSkew)
{
    // The backend's tokens are already expired by the local clock (a clock running ahead).
    DateTime now = DateTime::fromMillis(1'900'000'000'000, true);
    // expires_at lies before now, so a countdown from the reply alone would start at zero or
    // below.
    backend->reply("POST", QStringLiteral("/events/42/qr"), 200,
        { { "data", { { "token", "tok" }, { "expires_at", "2026-01-01T00:00:00Z" } } } });
    // The clock lambda captures now by reference, so each change below is seen by the next tick.
    QrTokenBloc bloc(42, api, [&] { return now; });
    bloc.start();
    ASSERT_TRUE(test::eventually([&] { return !bloc.state().loading; }));
    EXPECT_EQ(bloc.state().token, QStringLiteral("tok"));
    // The countdown is raised to the minimum instead of a remainder of zero or less.
    EXPECT_EQ(bloc.state().secondsLeft, qrcountdown::kMinRefreshSeconds);
    // With a minimum of N, N − 1 one-second ticks leave exactly 1 second and trigger no fetch.
    for (int second = 1; second < qrcountdown::kMinRefreshSeconds; ++second) {
        now = DateTime::fromMicros(now.micros() + 1'000'000, true);
        bloc.tick();
    }
    EXPECT_EQ(bloc.fetchCount(), 1); // no request every second
    EXPECT_EQ(bloc.state().secondsLeft, 1);
    now = DateTime::fromMicros(now.micros() + 1'000'000, true);
    // The tick that reaches zero starts the second fetch.
    bloc.tick();
    EXPECT_TRUE(bloc.state().loading); // the code gives way to the progress indicator
    ASSERT_TRUE(test::eventually([&] { return !bloc.state().loading; }));
    EXPECT_EQ(bloc.fetchCount(), 2);
    bloc.close();
}

TEST_F(PointDetailsBlocTest, AShortLivedQrTokenGivesWayAtItsOwnExpiry)
{
    // A token of 5 seconds, in step with the local clock: it is not kept up for the skew minimum, since the
    // owner's scan refuses it once it expired.
    DateTime now = DateTime::fromMillis(1'900'000'000'000, true);
    const int lifetime = 5;
    ASSERT_LT(lifetime, qrcountdown::kMinRefreshSeconds);
    // The expiry is now plus 5 seconds, written as UTC ISO text with milliseconds.
    const QString expiry = QDateTime::fromMSecsSinceEpoch(now.micros() / 1000 + lifetime * 1000, Qt::UTC)
                               .toString(Qt::ISODateWithMs);
    backend->reply("POST", QStringLiteral("/events/42/qr"), 200,
        { { "data", { { "token", "tok" }, { "expires_at", expiry.toStdString() } } } });
    QrTokenBloc bloc(42, api, [&] { return now; });
    bloc.start();
    ASSERT_TRUE(test::eventually([&] { return !bloc.state().loading; }));
    // secondsLeft starts at the token's own 5 seconds, below the skew minimum.
    EXPECT_EQ(bloc.state().secondsLeft, lifetime);
    for (int second = 1; second < lifetime; ++second) {
        now = DateTime::fromMicros(now.micros() + 1'000'000, true);
        bloc.tick();
    }
    // Four ticks leave one second and no new fetch.
    EXPECT_EQ(bloc.fetchCount(), 1);
    now = DateTime::fromMicros(now.micros() + 1'000'000, true);
    bloc.tick();
    EXPECT_TRUE(bloc.state().loading) << "the expired code is replaced at once";
    ASSERT_TRUE(test::eventually([&] { return bloc.fetchCount() == 2 && !bloc.state().loading; }));
    bloc.close();
}

TEST_F(PointDetailsBlocTest, QrFailureStopsTheCountdownAndActivationIsReportedOnce)
{
    // The 400 reply's error text is what failed reports.
    backend->reply("POST", QStringLiteral("/events/42/qr"), 400, { { "error", "The event is not active" } });
    QrTokenBloc bloc(42, api);
    QStringList failures;
    QList<std::int64_t> rewards;
    QObject::connect(&bloc, &QrTokenBloc::failed, [&](const QString &text) { failures << text; });
    QObject::connect(&bloc, &QrTokenBloc::activated, [&](std::int64_t reward) { rewards << reward; });
    bloc.start();
    ASSERT_TRUE(test::eventually([&] { return !failures.isEmpty(); }));
    EXPECT_EQ(failures, QStringList { QStringLiteral("The event is not active") });
    // After a failure the countdown stops and secondsLeft stays at 60.
    EXPECT_FALSE(bloc.state().counting);
    EXPECT_EQ(bloc.state().secondsLeft, 60);
    // A frame for event 43 is ignored, since it is not this bloc's event.
    bloc.onSocketFrame({ { "type", "qr_activated" }, { "data", { { "event_id", 43 }, { "reward", 1 } } } });
    // The event id sent as the string "42" still matches, and the reward 2.9 comes through as 2.
    bloc.onSocketFrame({ { "type", "qr_activated" }, { "data", { { "event_id", "42" }, { "reward", 2.9 } } } });
    // A second activation for event 42 is not reported, so rewards holds only the 2.
    bloc.onSocketFrame({ { "type", "qr_activated" }, { "data", { { "event_id", 42 }, { "reward", 7 } } } });
    EXPECT_EQ(rewards, QList<std::int64_t> { 2 });
    bloc.close();
}

} // namespace
} // namespace moxil
