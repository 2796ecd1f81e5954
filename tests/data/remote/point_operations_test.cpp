// The point, event and check-in operations against the fake backend: what goes over the wire and how each
// reply is read.

#include "operations_test_support.h"

using namespace moxil;
using namespace moxil::test;
using nlohmann::json;

namespace {

// Fixture with no members of its own; the tests below use `backend`, `api`, `wait`, `failureOf`,
// `ordered` and `with`, which come from `OperationsTest` or its support header.
class PointOperationsTest : public OperationsTest {};

// Turns an ISO-8601 literal into a DateTime, so expected times can be written as the same text
// that goes over the wire.
DateTime at(const char *iso)
{
    return *DateTime::parseIso(QString::fromLatin1(iso));
}

} // namespace

// Each row gives a case name, a coroutine calling one ApiDataSource operation, the expected method
// and path with optional query and ordered body, and, where given, the reply the fake backend
// answers with.
TEST_F(PointOperationsTest, WireForms)
{
    // The canned point and event are wrapped in "data" because creation and renewal read only the
    // payload and fail on a bare body, as PointReplies shows.
    const json point = {{"data", pointJson(3)}};
    const json event = {{"data", eventJson(5)}};
    runWireTable({
        {"points of a chat", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getPointsByChatId("7"); },
         {"GET", "/chats/7/points"}, json::array()},
        {"point by id", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getPointById("3"); },
         {"GET", "/points/3"}, point},
        {"point by username", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getPointByUsername("bakery"); },
         {"GET", "/routing/point/bakery"}, point},
        {"create",
         [](ApiDataSource &a) -> QCoro::Task<void> {
             // Lists built outside the co_await operand: GCC 12 trips over braced arrays inside it.
             const QStringList tags = {QStringLiteral("#bread"), QStringLiteral("#cafe")};
             // The website passed as std::nullopt and the working hours passed as "" both go out
             // as null. `contacts` is always an empty array, and the tags keep their order.
             co_await a.createPointOnMap("7", "Bakery", "Fresh", "🥐", "#FF5722", 55.755, 37.0, "+7 900", std::nullopt,
                                         "", tags, true);
         },
         {"POST", "/points", {},
          ordered({{"name", "Bakery"}, {"description", "Fresh"}, {"emoji", "🥐"}, {"color", "#FF5722"},
                   {"phone", "+7 900"}, {"website", nullptr}, {"working_hours", nullptr}, {"latitude", 55.755},
                   {"longitude", 37.0}, {"chat_id", "7"}, {"auto_renew", true}, {"contacts", nlohmann::ordered_json::array()},
                   {"tags", {"#bread", "#cafe"}}})},
         point},
        {"create with hours",
         [](ApiDataSource &a) -> QCoro::Task<void> {
             // In contrast with working hours, an empty description stays "". The integer
             // coordinates 1 and 2 go out as 1.0 and 2.0, and an empty tag list goes out as an
             // empty array.
             co_await a.createPointOnMap("7", "B", "", "📍", "#000000", 1, 2, std::nullopt, "https://b.example", "9-18",
                                         QStringList(), false);
         },
         {"POST", "/points", {},
          ordered({{"name", "B"}, {"description", ""}, {"emoji", "📍"}, {"color", "#000000"}, {"phone", nullptr},
                   {"website", "https://b.example"}, {"working_hours", "9-18"}, {"latitude", 1.0}, {"longitude", 2.0},
                   {"chat_id", "7"}, {"auto_renew", false}, {"contacts", nlohmann::ordered_json::array()},
                   {"tags", nlohmann::ordered_json::array()}})},
         point},
        {"update, fields as given",
         [](ApiDataSource &a) -> QCoro::Task<void> {
             // updatePoint forwards the fields exactly as given. Empty phone and website stay
             // empty strings rather than becoming null as in creation.
             const nlohmann::ordered_json fields = ordered({{"name", "B"}, {"phone", ""}, {"website", ""}, {"tags", {"#x"}}});
             co_await a.updatePoint("3", fields);
         },
         {"PUT", "/points/3", {}, ordered({{"name", "B"}, {"phone", ""}, {"website", ""}, {"tags", {"#x"}}})}, point},
        {"delete", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.deletePoint("3"); }, {"DELETE", "/points/3"}},
        {"renew", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.renewPoint("3"); }, {"POST", "/points/3/renew"},
         point},
        {"report", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.reportPoint("3", "fake"); },
         {"POST", "/points/3/report", {}, ordered({{"reason", "fake"}})}},
        {"favourite", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.togglePointFavorite("3"); },
         {"POST", "/points/3/favorite"}},
        {"favourites", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getFavoritePoints(); },
         {"GET", "/points/favorites"}},
        {"my points", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getMyPoints(); }, {"GET", "/points/my"}},
        {"permissions",
         [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.checkPointPermissions("7", 2, 55.5, -37.25); },
         {"GET", "/points/check-permissions", {{"lat", "55.5"}, {"lng", "-37.25"}, {"chat_id", "7"}, {"tag_count", "2"}}},
         {{"data", {{"allowed", true}}}}},
        {"base cost", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getPointBaseCost("3"); },
         {"GET", "/points/3/base-cost"}, {{"data", {{"base_cost", 10}}}}},
        {"username history", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getPointUsernameHistory("3"); },
         {"GET", "/points/3/username-history"}},
        {"username", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.changePointUsername("3", "bakery"); },
         {"PUT", "/points/3/username", {}, ordered({{"username", "bakery"}})}, point},
        {"username restore", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.restorePointUsername("3", "old"); },
         {"POST", "/points/3/username/restore", {}, ordered({{"username", "old"}})}, point},
        {"events", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getEventsForPoint("3"); },
         {"GET", "/events/point/3"}},
        {"create event",
         [](ApiDataSource &a) -> QCoro::Task<void> {
             // The point id goes out as the number 3, not a string. Both times keep their full
             // fraction, both the millisecond .006 and the microsecond .000001.
             co_await a.createEvent(3, "Party", "Come", 5, 10, at("2030-01-02T03:04:05.006Z"),
                                    at("2030-01-03T00:00:00.000001Z"));
         },
         {"POST", "/events", {},
          ordered({{"title", "Party"}, {"description", "Come"}, {"point_id", 3}, {"reward_per_participant", 5},
                   {"max_participants", 10}, {"starts_at", "2030-01-02T03:04:05.006Z"},
                   {"ends_at", "2030-01-03T00:00:00.000001Z"}})},
         event},
        {"delete event", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.deleteEvent("5"); },
         {"DELETE", "/events/5"}},
        {"QR token", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.generateQRToken("5"); },
         {"POST", "/events/5/qr"}, {{"data", {{"token", "t"}, {"expires_at", "2030-01-01T00:00:30Z"}}}}},
        {"QR scan", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.scanEventQR("t"); },
         {"POST", "/events/scan", {}, ordered({{"token", "t"}})}},
        {"check-in without point",
         [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.createCheckin("7", true, std::nullopt, 55.75, 37.5); },
         {"POST", "/checkins", {},
          ordered({{"chat_id", "7"}, {"latitude", 55.75}, {"longitude", 37.5}, {"notify_chat", true}})}},
        {"check-in at a point",
         [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.createCheckin("7", false, "3", 55.75, 37.5); },
         {"POST", "/checkins", {},
          ordered({{"chat_id", "7"}, {"point_id", "3"}, {"latitude", 55.75}, {"longitude", 37.5}, {"notify_chat", false}})}},
        {"daily count", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getDailyCheckinCount(); },
         {"GET", "/checkins/today"}},
    });
}

// A local start time goes out in UTC with the trailing "Z".
TEST_F(PointOperationsTest, EventTimesAreSentInUtc)
{
    // 1'900'000'000'123'000 µs is 1'900'000'000 s plus 123'000 µs. The trailing .123 checked below
    // comes from that fraction.
    const DateTime local = DateTime::fromMicros(1'900'000'000'123'000, false);
    // The reply is a bare event with no "data" envelope, which createEvent accepts.
    backend->reply("POST", QStringLiteral("/events"), 200, eventJson(5));
    EXPECT_EQ(wait(api->createEvent(3, "T", "D", 1, 1, local, local)).id, 5); // object-payload: the body itself
    // The expectation converts the same value to UTC itself, so the test holds in any time zone
    // the machine runs in.
    EXPECT_EQ(backend->lastRequest().body["starts_at"], local.toUtc().toIsoString().toStdString());
    EXPECT_TRUE(backend->lastRequest().body["starts_at"].get<std::string>().ends_with(".123Z"));
}

// Pins down which reply form each operation reads, with both the shapes it accepts and those it
// rejects with FormatError.
TEST_F(PointOperationsTest, PointReplies)
{
    // list-body for a chat's points: the body itself is the list.
    backend->reply("GET", QStringLiteral("/chats/7/points"), 200, json::array({pointJson(1), pointJson(2)}));
    // The chat's points come as a bare array, and both elements are read.
    EXPECT_EQ(wait(api->getPointsByChatId(QStringLiteral("7"))).size(), 2);
    // A "data"-wrapped list, a list holding the non-object 2, and a null body all fail, so only a
    // bare list of objects is accepted.
    for (const json &reply : {json({{"data", {pointJson(1)}}}), json::array({pointJson(1), 2}), json()}) {
        backend->reply("GET", QStringLiteral("/chats/7/points"), 200, reply);
        failureOf<FormatError>(api->getPointsByChatId(QStringLiteral("7")));
    }

    // list-from-object-or-body for favourites and events
    struct Case {
        json reply;
        std::optional<int> count;
    };
    // An array holding the non-object 1 fails. A null "data", an object without "data", and a null
    // body each give an empty list. A text body and a text "data" fail.
    const Case lists[] = {
        {json::array({1}), std::nullopt},
        {{{"data", nullptr}}, 0},
        {json::object(), 0},
        {nullptr, 0},
        {"text", std::nullopt},
        {{{"data", "none"}}, std::nullopt},
    };
    for (const Case &c : lists) {
        SCOPED_TRACE(c.reply.dump());
        // Both endpoints get the same reply, so each row checks favourites and events alike.
        backend->reply("GET", QStringLiteral("/points/favorites"), 200, c.reply);
        backend->reply("GET", QStringLiteral("/events/point/3"), 200, c.reply);
        if (c.count) {
            EXPECT_EQ(wait(api->getFavoritePoints()).size(), *c.count);
            EXPECT_EQ(wait(api->getEventsForPoint(QStringLiteral("3"))).size(), *c.count);
        } else {
            failureOf<FormatError>(api->getFavoritePoints());
            failureOf<FormatError>(api->getEventsForPoint(QStringLiteral("3")));
        }
    }
    // Favourites also read a bare list. Events read a "data" list in order, so index 1 holds event
    // 5.
    backend->reply("GET", QStringLiteral("/points/favorites"), 200, json::array({pointJson(1)}));
    EXPECT_EQ(wait(api->getFavoritePoints()).at(0).id, 1);
    backend->reply("GET", QStringLiteral("/events/point/3"), 200, {{"data", {eventJson(4), eventJson(5)}}});
    EXPECT_EQ(wait(api->getEventsForPoint(QStringLiteral("3"))).at(1).id, 5);
    // A null "data" gives no points rather than a failure.
    backend->reply("GET", QStringLiteral("/points/my"), 200, {{"data", nullptr}});
    EXPECT_TRUE(wait(api->getMyPoints()).isEmpty());

    // payload for creation, renewal and the username operations: no fallback to the body
    backend->reply("POST", QStringLiteral("/points/3/renew"), 200, pointJson(3));
    failureOf<FormatError>(api->renewPoint(QStringLiteral("3")));
    backend->reply("POST", QStringLiteral("/points"), 200, pointJson(3));
    // The braces give empty values for phone, website, hours and tags.
    failureOf<FormatError>(api->createPointOnMap("7", "B", "", "📍", "#000000", 1, 2, {}, {}, {}, {}, false));
    backend->reply("GET", QStringLiteral("/points/3/base-cost"), 200, {{"base_cost", 10}});
    failureOf<FormatError>(api->getPointBaseCost(QStringLiteral("3")));
    // payload-or-body for look-ups and the update
    backend->reply("GET", QStringLiteral("/points/3"), 200, pointJson(3));
    EXPECT_EQ(wait(api->getPointById(QStringLiteral("3"))).name, QStringLiteral("Point 3"));
    // The toggle returns the reply object unchanged, so the whole body is compared.
    const json favourite = {{"is_favorited", true}, {"favorites_count", 4}};
    backend->reply("POST", QStringLiteral("/points/3/favorite"), 200, favourite);
    EXPECT_EQ(wait(api->togglePointFavorite(QStringLiteral("3"))), favourite);

    // A 409 whose body has an "error" string becomes an ApiError carrying that text.
    backend->reply("PUT", QStringLiteral("/points/3/username"), 409, {{"error", "Name is taken"}});
    EXPECT_EQ(failureOf<ApiError>(api->changePointUsername("3", "x")).message(), QStringLiteral("Name is taken"));
    // Without an "error" key the failure stays an HttpError that keeps the status 409.
    backend->reply("POST", QStringLiteral("/points/3/username/restore"), 409, {{"detail", "taken"}});
    EXPECT_EQ(failureOf<HttpError>(api->restorePointUsername("3", "x")).statusCode(), 409);
    // The update turns no error text into ApiError: its HttpError keeps the whole body, even with
    // an "error" string in it.
    backend->reply("PUT", QStringLiteral("/points/3"), 409, {{"error", "Not yours"}});
    EXPECT_EQ(failureOf<HttpError>(api->updatePoint("3", ordered({{"name", "x"}}))).body(), json({{"error", "Not yours"}}));
}

TEST_F(PointOperationsTest, QrReplies)
{
    // A bare token object is read as the payload, and `expires_at` is parsed into a DateTime.
    backend->reply("POST", QStringLiteral("/events/5/qr"), 200, {{"token", "abc"}, {"expires_at", "2030-01-01T00:00:30Z"}});
    const ApiDataSource::QrToken token = wait(api->generateQRToken(QStringLiteral("5")));
    EXPECT_EQ(token.token, QStringLiteral("abc"));
    EXPECT_EQ(token.expiresAt, at("2030-01-01T00:00:30Z"));
    // Each reply fails: the first lacks `expires_at`, the second has a numeric token, and the
    // third has an `expires_at` that does not parse.
    for (const json &bad : {json({{"data", {{"token", "abc"}}}}), json({{"data", {{"token", 5}, {"expires_at", "2030-01-01"}}}}),
                            json({{"data", {{"token", "abc"}, {"expires_at", "soon"}}}})}) {
        backend->reply("POST", QStringLiteral("/events/5/qr"), 200, bad);
        failureOf<FormatError>(api->generateQRToken(QStringLiteral("5")));
    }

    // A reward of 5.9 comes back as 5. A missing or null reward gives 0, and so does a missing
    // `participant_user_id`. A bare body counts as the payload.
    const std::pair<json, json> scans[] = {
        {{{"data", {{"reward", 5.9}, {"participant_user_id", 12}}}}, {{"reward", 5}, {"participant_user_id", 12}}},
        {{{"participant_user_id", 12}}, {{"reward", 0}, {"participant_user_id", 12}}},
        {{{"data", {{"reward", nullptr}}}}, {{"reward", 0}, {"participant_user_id", 0}}},
    };
    for (const auto &[reply, result] : scans) {
        backend->reply("POST", QStringLiteral("/events/scan"), 200, reply);
        EXPECT_EQ(wait(api->scanEventQR(QStringLiteral("t"))), result) << reply.dump();
    }
    // A reward given as the string "5" is not converted; it fails.
    backend->reply("POST", QStringLiteral("/events/scan"), 200, {{"data", {{"reward", "5"}}}});
    failureOf<FormatError>(api->scanEventQR(QStringLiteral("t")));
}

TEST_F(PointOperationsTest, CheckinReplies)
{
    // Its id 40 and `chat_id` 7 are what every case below checks on the parsed check-in.
    const json checkin = {{"id", 40}, {"user_id", 1}, {"chat_id", 7}, {"latitude", 55.75}, {"longitude", 37.5}};
    struct Case {
        const char *name;
        json reply;
        qint64 daily, remaining, limit;
    };
    // Missing or null counters default to 0 daily, 5 remaining and a limit of 5. A null "checkin"
    // falls back to reading the payload itself as the check-in. A body without "data" is itself
    // the payload, so its `daily_count` 6 is read.
    const Case cases[] = {
        {"nested check-in with counters", {{"data", {{"checkin", checkin}, {"daily_count", 2}, {"remaining_free", 3}, {"daily_free_limit", 5}}}}, 2, 3, 5},
        {"the payload is the check-in, no counters", {{"data", checkin}}, 0, 5, 5},
        {"the body is the payload", with(checkin, "daily_count", 6), 6, 5, 5},
        {"null counters and check-in", {{"data", with(with(checkin, "checkin", nullptr), "remaining_free", nullptr)}}, 0, 5, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        backend->reply("POST", QStringLiteral("/checkins"), 200, c.reply);
        const CheckinResult result = wait(api->createCheckin("7", true, std::nullopt, 55.75, 37.5));
        // ASSERT stops the case before the dereferences below when no check-in was parsed.
        ASSERT_TRUE(result.checkin.has_value());
        EXPECT_EQ(result.checkin->id, 40);
        EXPECT_EQ(result.checkin->chatId, 7);
        EXPECT_EQ(result.dailyCount, c.daily);
        EXPECT_EQ(result.remainingFree, c.remaining);
        EXPECT_EQ(result.dailyFreeLimit, c.limit);
    }

    // The daily count has no check-in. The absent `daily_free_limit` defaults to 5, and the fields
    // compare in the order check-in, daily, remaining, limit.
    backend->reply("GET", QStringLiteral("/checkins/today"), 200, {{"data", {{"daily_count", 4}, {"remaining_free", 1}}}});
    const CheckinResult today = wait(api->getDailyCheckinCount());
    EXPECT_FALSE(today.checkin.has_value());
    EXPECT_EQ(today, (CheckinResult{std::nullopt, 4, 1, 5}));

    // A "checkin" that is a string rather than an object fails the whole reply.
    backend->reply("POST", QStringLiteral("/checkins"), 200, {{"data", {{"checkin", "40"}}}});
    failureOf<FormatError>(api->createCheckin("7", true, std::nullopt, 1, 2));
    // An array body has no counters to read and fails.
    backend->reply("GET", QStringLiteral("/checkins/today"), 200, json::array());
    failureOf<FormatError>(api->getDailyCheckinCount());
}
