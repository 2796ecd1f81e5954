/*
 * Checks how Point, Event and Checkin are read from nlohmann JSON objects and written back.
 * Missing or null keys take defaults, and values of the wrong kind throw TypeError or FormatError.
 * toJson writes only some fields, and equality and qHash are expected to cover every field. The
 * helpers build a minimal and a full point object, and with/without return altered copies so each
 * case changes exactly one key. Date checks tell UTC values from local ones: a defaulted date must
 * be the current time held as local, while ISO text ending in Z stays UTC on read.
 */
#include "core/utils/errors.h"
#include "domain/entities/checkin.h"
#include "domain/entities/event.h"
#include "domain/entities/point.h"

#include <QSet>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace moxil;
using nlohmann::json;

namespace {

// A defaulted date passes if it lies within 5'000'000 microseconds (five seconds) of the current
// time and is not flagged UTC, so "now" defaults are expected as local values.
bool isNow(const DateTime &d)
{
    return std::llabs(d.micros() - DateTime::now().micros()) < 5'000'000 && !d.isUtc();
}

// Holds only keys that have no default; RejectsWrongKinds drops or retypes several of them (name,
// chat_id, longitude, id, owner_id, latitude) and expects a TypeError each time.
json minimalPoint()
{
    return {{"id", 7},         {"name", "Cafe"},    {"description", "Coffee"}, {"latitude", 55.75},
            {"longitude", 37.61}, {"chat_id", 3}, {"owner_id", 9}};
}

// Sets every key fromJson reads, including renewal_cost, days_until_deletion, chat, is_favorited
// and favorites_count, which toJson does not write back. created_at is a number of milliseconds,
// while expires_at is ISO text with a Z designator.
json fullPoint()
{
    return {{"id", 7},
            {"name", "Cafe"},
            {"description", "Coffee"},
            {"category", "food"},
            {"image_url", "https://example.org/a.png"},
            {"latitude", 55.75},
            {"longitude", 37.61},
            {"chat_id", 3},
            {"owner_id", 9},
            {"username", "cafe"},
            {"rating", 4.5},
            {"checkin_count", 12},
            {"contacts", json::array({{{"type", "phone"}, {"value", "+7 900"}, {"label", "Office"}},
                                      {{"type", "telegram"}, {"value", "@cafe"}}})},
            {"created_at", 1700000000123},
            {"expires_at", "2025-01-02T03:04:05Z"},
            {"emoji", "☕"},
            {"color", "#112233"},
            {"phone", "+7 900"},
            {"website", "https://cafe.example"},
            {"working_hours", "9-18"},
            {"auto_renew", true},
            {"monthly_cost", 5},
            {"renewal_cost", 6},
            {"days_until_deletion", 3},
            {"placed_at", 1700000001000},
            {"chat", {{"name", "Centre"}, {"icon", "star"}, {"color", "#00FF00"}, {"username", "centre"}}},
            {"status", "expiring"},
            {"tags", json::array({"coffee", "wifi"})},
            {"is_favorited", true},
            {"favorites_count", 4}};
}

// Takes the object by value, so each call returns a changed copy and the helper's result is
// untouched; nested calls stack several changes.
json with(json base, const std::string &key, json value)
{
    base[key] = std::move(value);
    return base;
}

// Returns a copy without the key; erasing a key that is not present leaves the object as it is.
json without(json base, const std::string &key)
{
    base.erase(key);
    return base;
}

} // namespace

// Expected defaults: category "custom", status "active", monthlyCost 1, zero counters and rating,
// and both createdAt and placedAt set to now as local values.
TEST(Point, MinimalObjectTakesDefaults)
{
    const Point p = Point::fromJson(minimalPoint());
    EXPECT_EQ(p.id, 7);
    EXPECT_EQ(p.name, QStringLiteral("Cafe"));
    EXPECT_EQ(p.category, QStringLiteral("custom"));
    EXPECT_EQ(p.emoji, QString::fromUcs4(U"\U0001F4CD"));
    EXPECT_EQ(p.color, QStringLiteral("#FF5722"));
    EXPECT_EQ(p.status, QStringLiteral("active"));
    EXPECT_EQ(p.monthlyCost, 1);
    EXPECT_EQ(p.rating, 0.0);
    EXPECT_EQ(p.checkinCount, 0);
    EXPECT_TRUE(p.contacts.isEmpty());
    EXPECT_TRUE(p.tags.isEmpty());
    EXPECT_FALSE(p.autoRenew);
    EXPECT_FALSE(p.isFavorited);
    EXPECT_EQ(p.favoritesCount, 0);
    EXPECT_TRUE(isNow(p.createdAt));
    EXPECT_TRUE(isNow(p.placedAt));
    // expiresAt is optional, so false here means no value was set.
    EXPECT_FALSE(p.expiresAt);
    EXPECT_FALSE(p.imageUrl || p.username || p.phone || p.website || p.workingHours);
    EXPECT_FALSE(p.renewalCost || p.daysUntilDeletion);
    EXPECT_FALSE(p.chatName || p.chatIcon || p.chatColor || p.chatUsername);
}

TEST(Point, FullObjectReadsEveryField)
{
    const Point p = Point::fromJson(fullPoint());
    EXPECT_EQ(p.category, QStringLiteral("food"));
    EXPECT_EQ(p.imageUrl, QStringLiteral("https://example.org/a.png"));
    EXPECT_EQ(p.username, QStringLiteral("cafe"));
    EXPECT_DOUBLE_EQ(p.rating, 4.5);
    EXPECT_EQ(p.checkinCount, 12);
    ASSERT_EQ(p.contacts.size(), 2);
    EXPECT_EQ(p.contacts[0], (PointContact{"phone", "+7 900", "Office"}));
    // The second contact has no label key and reads with a null QString label, so label is
    // optional while type and value are not.
    EXPECT_EQ(p.contacts[1], (PointContact{"telegram", "@cafe", QString()}));
    // A numeric created_at is read as milliseconds into a local value, while the ISO text with Z
    // below keeps its UTC flag.
    EXPECT_EQ(p.createdAt, DateTime::fromMillis(1700000000123, false));
    EXPECT_EQ(p.expiresAt, DateTime::parseIso(QStringLiteral("2025-01-02T03:04:05Z")));
    EXPECT_TRUE(p.expiresAt->isUtc());
    EXPECT_EQ(p.emoji, QStringLiteral("☕"));
    EXPECT_EQ(p.workingHours, QStringLiteral("9-18"));
    EXPECT_TRUE(p.autoRenew);
    EXPECT_EQ(p.monthlyCost, 5);
    EXPECT_EQ(p.renewalCost, 6);
    EXPECT_EQ(p.daysUntilDeletion, 3);
    EXPECT_EQ(p.chatName, QStringLiteral("Centre"));
    EXPECT_EQ(p.chatIcon, QStringLiteral("star"));
    EXPECT_EQ(p.chatColor, QStringLiteral("#00FF00"));
    EXPECT_EQ(p.chatUsername, QStringLiteral("centre"));
    EXPECT_EQ(p.status, QStringLiteral("expiring"));
    EXPECT_EQ(p.tags, (QStringList{"coffee", "wifi"}));
    EXPECT_TRUE(p.isFavorited);
    EXPECT_EQ(p.favoritesCount, 4);
}

TEST(Point, LenientReads)
{
    // JSON integers are accepted where doubles are expected: latitude 55 reads as 55.0.
    const Point ints = Point::fromJson(with(with(with(minimalPoint(), "latitude", 55), "longitude", 37), "rating", 4));
    EXPECT_EQ(ints.latitude, 55.0);
    EXPECT_EQ(ints.longitude, 37.0);
    EXPECT_EQ(ints.rating, 4.0);

    // A number inside tags is turned into its text "1" rather than rejected, unlike Event
    // participants, where a number throws.
    EXPECT_EQ(Point::fromJson(with(minimalPoint(), "tags", json::array({1, "cafe"}))).tags,
              (QStringList{"1", "cafe"}));
    // An empty description reads as a null QString, but a null description throws (see
    // RejectsWrongKinds), so description is not among the null keys below.
    EXPECT_EQ(Point::fromJson(with(minimalPoint(), "description", "")).description, QString());

    const Point nullChat = Point::fromJson(with(minimalPoint(), "chat", nullptr));
    EXPECT_FALSE(nullChat.chatName || nullChat.chatIcon || nullChat.chatColor || nullChat.chatUsername);
    // A chat object with only a name fills chatName and leaves the other three chat fields empty.
    const Point nameOnly = Point::fromJson(with(minimalPoint(), "chat", {{"name", "Centre"}}));
    EXPECT_EQ(nameOnly.chatName, QStringLiteral("Centre"));
    EXPECT_FALSE(nameOnly.chatIcon || nameOnly.chatColor || nameOnly.chatUsername);

    // Explicit nulls take the defaults just like missing keys.
    json nulls = minimalPoint();
    // Every key that has a default is set to null; the result must equal the point read with these
    // keys missing.
    for (const char *key : {"category", "emoji", "color", "status", "monthly_cost", "rating", "contacts", "tags",
                            "expires_at", "auto_renew", "favorites_count", "chat", "created_at", "placed_at"})
        nulls[key] = nullptr;
    Point fromNulls = Point::fromJson(nulls);
    const Point fromMissing = Point::fromJson(minimalPoint());
    // Each read takes its own "now", so both dates are checked and then copied across before the
    // whole-value comparison.
    EXPECT_TRUE(isNow(fromNulls.createdAt) && isNow(fromNulls.placedAt));
    fromNulls.createdAt = fromMissing.createdAt;
    fromNulls.placedAt = fromMissing.placedAt;
    EXPECT_EQ(fromNulls, fromMissing);
}

TEST(Point, RejectsWrongKinds)
{
    struct Case {
        const char *what;
        json object;
    };
    // All of these must throw TypeError. Integer fields reject 7.0, auto_renew rejects 1, contacts
    // must be an array of objects with a value, and the top-level value must be an object.
    const Case typeErrors[] = {
        {"description null", with(minimalPoint(), "description", nullptr)},
        {"name missing", without(minimalPoint(), "name")},
        {"id as text", with(minimalPoint(), "id", "7")},
        {"id as real", with(minimalPoint(), "id", 7.0)},
        {"chat_id missing", without(minimalPoint(), "chat_id")},
        {"owner_id as text", with(minimalPoint(), "owner_id", "9")},
        {"latitude as text", with(minimalPoint(), "latitude", "55.7")},
        {"longitude missing", without(minimalPoint(), "longitude")},
        {"rating as text", with(minimalPoint(), "rating", "4")},
        {"contacts as object", with(minimalPoint(), "contacts", json::object())},
        {"contact not an object", with(minimalPoint(), "contacts", json::array({"phone"}))},
        {"contact without value", with(minimalPoint(), "contacts", json::array({{{"type", "phone"}}}))},
        {"tags as text", with(minimalPoint(), "tags", "cafe")},
        {"chat as text", with(minimalPoint(), "chat", "Centre")},
        {"auto_renew as 1", with(minimalPoint(), "auto_renew", 1)},
        {"not an object", json::array({1, 2})},
    };
    for (const auto &c : typeErrors)
        EXPECT_THROW(Point::fromJson(c.object), TypeError) << c.what;
    // Date text of the right kind that cannot be parsed gives FormatError, not TypeError;
    // "2024-13-01" fails on month 13.
    EXPECT_THROW(Point::fromJson(with(minimalPoint(), "created_at", "yesterday")), FormatError);
    EXPECT_THROW(Point::fromJson(with(minimalPoint(), "expires_at", "2024-13-01")), FormatError);
}

TEST(Point, RoundTripKeepsWrittenFieldsOnly)
{
    const Point original = Point::fromJson(fullPoint());
    const json written = original.toJson();

    std::vector<std::string> keys;
    for (const auto &item : written.items())
        keys.push_back(item.key());
    // 25 keys are written: renewal_cost, days_until_deletion, chat, is_favorited and
    // favorites_count are read but never written.
    std::vector<std::string> expected = {"id",          "name",        "description",   "category",  "image_url",
                                         "latitude",    "longitude",   "chat_id",       "owner_id",  "username",
                                         "rating",      "checkin_count", "contacts",    "created_at", "expires_at",
                                         "emoji",       "color",       "phone",         "website",   "working_hours",
                                         "auto_renew",  "monthly_cost", "placed_at",    "status",    "tags"};
    // Both lists are sorted so the comparison does not depend on the order items() yields keys.
    std::sort(keys.begin(), keys.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys, expected);
    // created_at is written back as the same millisecond number it was read from.
    EXPECT_EQ(written["created_at"], 1700000000123);
    // A contact without a label is written with an empty string label rather than omitting the
    // key.
    EXPECT_EQ(written["contacts"][1], (json{{"type", "telegram"}, {"value", "@cafe"}, {"label", ""}}));

    const Point back = Point::fromJson(written);
    // The read-back point differs from the original because the unwritten fields fall back to
    // their defaults.
    EXPECT_NE(back, original);
    EXPECT_FALSE(back.renewalCost || back.daysUntilDeletion);
    EXPECT_FALSE(back.chatName || back.chatIcon || back.chatColor || back.chatUsername);
    EXPECT_FALSE(back.isFavorited);
    EXPECT_EQ(back.favoritesCount, 0);

    // Dates come back as local values of the same instant.
    ASSERT_TRUE(back.expiresAt);
    // The UTC expires_at is read back as a local value, but its micros() still match, so the
    // instant is kept.
    EXPECT_FALSE(back.expiresAt->isUtc());
    EXPECT_EQ(back.expiresAt->micros(), original.expiresAt->micros());

    // Everything else survives: put the unwritten fields back and the values match.
    Point restored = back.copyWith(original.isFavorited, original.favoritesCount);
    restored.renewalCost = original.renewalCost;
    restored.daysUntilDeletion = original.daysUntilDeletion;
    restored.chatName = original.chatName;
    restored.chatIcon = original.chatIcon;
    restored.chatColor = original.chatColor;
    restored.chatUsername = original.chatUsername;
    // expiresAt is copied too, because equality also compares the UTC flag, which the round trip
    // changed.
    restored.expiresAt = original.expiresAt;
    EXPECT_EQ(restored, original);
    EXPECT_EQ(qHash(restored), qHash(original));

    // Absent optionals are written as null.
    const json minimal = Point::fromJson(minimalPoint()).toJson();
    // Each optional string or date that has no value is still written, with a JSON null.
    for (const char *key : {"image_url", "username", "expires_at", "phone", "website", "working_hours"})
        EXPECT_TRUE(minimal.at(key).is_null()) << key;
}

TEST(Point, CopyWithChangesOnlyTheFavouriteState)
{
    const Point p = Point::fromJson(fullPoint());
    const Point unfavourited = p.copyWith(false, 3);
    EXPECT_FALSE(unfavourited.isFavorited);
    EXPECT_EQ(unfavourited.favoritesCount, 3);
    EXPECT_NE(unfavourited, p);
    // fullPoint has is_favorited true and favorites_count 4, so copying those values back restores
    // equality with p.
    EXPECT_EQ(unfavourited.copyWith(true, 4), p);
    // nullopt for both arguments keeps the current favourite state, giving an equal point.
    EXPECT_EQ(p.copyWith(std::nullopt, std::nullopt), p);
}

TEST(Point, EqualityAndHashCoverEveryField)
{
    const Point base = Point::fromJson(fullPoint());
    EXPECT_EQ(Point::fromJson(fullPoint()), base);
    EXPECT_EQ(qHash(Point::fromJson(fullPoint())), qHash(base));

    QList<Point> changed;
    // Each mutation works on its own copy of base, so every entry in changed differs from base in
    // exactly one field.
    auto change = [&](auto mutate) {
        Point p = base;
        mutate(p);
        changed.append(p);
    };
    change([](Point &p) { p.chatUsername = std::nullopt; });
    change([](Point &p) { p.tags.append(QStringLiteral("x")); });
    change([](Point &p) { p.contacts[0].label = QStringLiteral("Home"); });
    // toUtc keeps the instant but flips the flag, and the result must still count as a different
    // point.
    change([](Point &p) { p.createdAt = p.createdAt.toUtc(); });
    change([](Point &p) { p.renewalCost = std::nullopt; });
    change([](Point &p) { p.favoritesCount = 5; });
    // The set must end up with changed.size() + 1 entries, so every changed hash differs from
    // base's and from the others.
    QSet<size_t> hashes{qHash(base)};
    for (const Point &p : changed) {
        EXPECT_NE(p, base);
        hashes.insert(qHash(p));
    }
    EXPECT_EQ(hashes.size(), changed.size() + 1);
}

TEST(Event, ReadsWithDefaultsAndTruncation)
{
    // Only these four integer keys are needed; everything else in an event has a default.
    const json minimal = {{"id", 1}, {"point_id", 2}, {"creator_id", 3}, {"max_participants", 10}};
    const Event e = Event::fromJson(minimal);
    EXPECT_EQ(e.title, QString());
    EXPECT_EQ(e.description, QString());
    EXPECT_EQ(e.status, QStringLiteral("upcoming"));
    EXPECT_EQ(e.rewardPerParticipant, 0);
    EXPECT_EQ(e.bankBalance, 0);
    EXPECT_EQ(e.participantsCount, 0);
    EXPECT_TRUE(e.participants.isEmpty());
    EXPECT_FALSE(e.isChatMember || e.hasParticipated);
    EXPECT_TRUE(isNow(e.createdAt) && isNow(e.startsAt) && isNow(e.endsAt));

    // Numbers are truncated toward zero for events: id 1.9 reads as 1, reward 5.7 as 5 and
    // max_participants -4.5 as -4 (Point, by contrast, rejects a real id). The year-one ends_at is
    // replaced by now.
    const json full = {{"id", 1.9},
                       {"title", "Treasure"},
                       {"description", "Find it"},
                       {"point_id", 2},
                       {"creator_id", 3},
                       {"reward_per_participant", 5.7},
                       {"max_participants", -4.5},
                       {"bank_balance", 50},
                       {"participants_count", 2},
                       {"participants", json::array({"ann", "bob"})},
                       {"created_at", 1000},
                       {"starts_at", "2024-05-01T10:00:00Z"},
                       {"ends_at", "0001-01-01T00:00:00Z"},
                       {"status", "active"},
                       {"is_chat_member", true},
                       {"has_participated", true}};
    const Event f = Event::fromJson(full);
    EXPECT_EQ(f.id, 1);
    EXPECT_EQ(f.rewardPerParticipant, 5);
    EXPECT_EQ(f.maxParticipants, -4);
    EXPECT_EQ(f.participants, (QStringList{"ann", "bob"}));
    EXPECT_EQ(f.createdAt, DateTime::fromMillis(1000, false));
    EXPECT_TRUE(f.startsAt.isUtc());
    EXPECT_TRUE(isNow(f.endsAt));
    EXPECT_TRUE(f.isChatMember && f.hasParticipated);
    Event again = Event::fromJson(full);
    again.endsAt = f.endsAt; // "now" differs between reads
    EXPECT_EQ(again, f);
    EXPECT_EQ(qHash(again), qHash(f));
    // Copying and changing only hasParticipated must break equality, so that field takes part in
    // comparison.
    Event other = f;
    other.hasParticipated = false;
    EXPECT_NE(other, f);
}

TEST(Event, RejectsMissingIdsAndWrongKinds)
{
    const json minimal = {{"id", 1}, {"point_id", 2}, {"creator_id", 3}, {"max_participants", 10}};
    // Each required key must throw both when missing and when given as the text "1".
    for (const char *key : {"id", "point_id", "creator_id", "max_participants"}) {
        EXPECT_THROW(Event::fromJson(without(minimal, key)), TypeError) << key;
        EXPECT_THROW(Event::fromJson(with(minimal, key, "1")), TypeError) << key;
    }
    EXPECT_THROW(Event::fromJson(with(minimal, "participants", json::array({"ann", 5}))), TypeError);
    EXPECT_THROW(Event::fromJson(with(minimal, "title", 5)), TypeError);
    // A date string that cannot be parsed throws FormatError.
    EXPECT_THROW(Event::fromJson(with(minimal, "starts_at", "soon")), FormatError);
}

TEST(Checkin, ReadsSnakeOrCamelIds)
{
    struct Case {
        const char *what;
        json object;
        std::int64_t userId;
        std::int64_t chatId;
        std::optional<std::int64_t> pointId;
    };
    // When both are present, a snake_case key wins over its camelCase twin, and a null snake key
    // falls back to camelCase. A real value such as 5.9 truncates to 5, missing ids read as 0 and
    // a missing pointId stays empty.
    const Case cases[] = {
        {"camel only", {{"userId", 5}, {"chatId", 6}, {"pointId", 7}}, 5, 6, 7},
        {"snake wins", {{"user_id", 1}, {"userId", 5}, {"chat_id", 2}, {"chatId", 6}, {"point_id", 3}}, 1, 2, 3},
        {"snake null falls back", {{"user_id", nullptr}, {"userId", 5.9}}, 5, 0, std::nullopt},
        {"nothing", json::object(), 0, 0, std::nullopt},
    };
    for (const auto &c : cases) {
        const Checkin checkin = Checkin::fromJson(c.object);
        EXPECT_EQ(checkin.userId, c.userId) << c.what;
        EXPECT_EQ(checkin.chatId, c.chatId) << c.what;
        EXPECT_EQ(checkin.pointId, c.pointId) << c.what;
    }
}

TEST(Checkin, TimestampRules)
{
    // A fractional number, a null or a missing timestamp all give now, while the integer 1500 is
    // read as milliseconds into a local value.
    EXPECT_TRUE(isNow(Checkin::fromJson({{"timestamp", 1.5}}).timestamp));
    EXPECT_TRUE(isNow(Checkin::fromJson({{"timestamp", nullptr}}).timestamp));
    EXPECT_TRUE(isNow(Checkin::fromJson(json::object()).timestamp));
    EXPECT_EQ(Checkin::fromJson({{"timestamp", 1500}}).timestamp, DateTime::fromMillis(1500, false));

    // No "0001-" rule here: the year-1 date is kept.
    const DateTime yearOne = Checkin::fromJson({{"timestamp", "0001-01-01T00:00:00Z"}}).timestamp;
    // The year-one date is kept as parsed, which puts it before the Unix epoch.
    EXPECT_EQ(yearOne, *DateTime::parseIso(QStringLiteral("0001-01-01T00:00:00Z")));
    EXPECT_LT(yearOne.micros(), DateTime::fromMillis(0, true).micros());

    // ISO text with fractional seconds and Z gives a UTC value.
    const DateTime utc = Checkin::fromJson({{"timestamp", "2024-03-01T10:00:00.5Z"}}).timestamp;
    EXPECT_TRUE(utc.isUtc());
    EXPECT_THROW(Checkin::fromJson({{"timestamp", "noon"}}), FormatError);
}

TEST(Checkin, RejectsWrongKinds)
{
    // Each object holds just one key given as text, and that alone must throw TypeError.
    for (const char *key : {"id", "user_id", "chat_id", "point_id", "latitude", "longitude", "rating"})
        EXPECT_THROW(Checkin::fromJson({{key, "1"}}), TypeError) << key;
}

TEST(Checkin, RoundTrip)
{
    const json source = {{"id", 11},        {"user_id", 5},        {"chat_id", 6},
                         {"point_id", 7},   {"latitude", 55.7512}, {"longitude", 37.6},
                         {"rating", 4},     {"timestamp", "2024-03-01T10:00:00.123456Z"}};
    const Checkin original = Checkin::fromJson(source);
    const json written = original.toJson();
    // Keys are written in camelCase, and the timestamp is written as whole milliseconds from
    // toMillis().
    EXPECT_EQ(written, (json{{"id", 11},
                             {"userId", 5},
                             {"chatId", 6},
                             {"pointId", 7},
                             {"latitude", 55.7512},
                             {"longitude", 37.6},
                             {"timestamp", original.timestamp.toMillis()},
                             {"rating", 4}}));

    // Reading the written object back gives a local timestamp truncated to milliseconds, so the
    // .123456 read earlier comes back as .123.
    const Checkin back = Checkin::fromJson(written);
    Checkin expected = original;
    expected.timestamp = DateTime::fromMillis(original.timestamp.toMillis(), false); // local, whole milliseconds
    EXPECT_EQ(back, expected);
    EXPECT_EQ(qHash(back), qHash(expected));

    // An id-only checkin writes null for pointId and rating when they have no value.
    const json noOptionals = Checkin::fromJson({{"id", 1}}).toJson();
    EXPECT_TRUE(noOptionals["pointId"].is_null());
    EXPECT_TRUE(noOptionals["rating"].is_null());
}
