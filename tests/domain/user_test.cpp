/*
 * Checks User::fromJson, toJson, copyWith, equality and qHash. Dates may arrive as millisecond
 * numbers or ISO text and are always held as local values of the same instant; the year-one date
 * turns into now. Bad input is split across four error classes: TypeError for wrong kinds,
 * ConversionError for dates of the wrong kind, FormatError for unparseable date text and
 * RangeError for numbers that do not fit. Writing keeps every field except balance.
 */
#include "core/utils/errors.h"
#include "domain/entities/user.h"

#include <gtest/gtest.h>

#include <functional>

using namespace moxil;
using nlohmann::json;

namespace {

// Passes when the date is within five seconds of the current time and not flagged UTC.
bool isRecentLocal(const DateTime &d)
{
    return std::llabs(d.micros() - DateTime::now().micros()) < 5'000'000 && !d.isUtc();
}

// created_at is given in milliseconds and updated_at as ISO text, so both date forms are read on
// every parse.
json minimalUser()
{
    return {{"id", 7}, {"email", "a@b.c"}, {"created_at", 1500}, {"updated_at", "2024-03-01T10:00:00Z"}};
}

// balance is the real 12.7, to check truncation, and the three dates use ISO with milliseconds,
// ISO with microseconds and a millisecond number.
json fullUser()
{
    return {{"id", 42},
            {"email", "anna@example.org"},
            {"name", "Anna"},
            {"avatar_url", "https://cdn.example.org/a.png"},
            {"avatar_emoji", "🦊"},
            {"avatar_color", "#FF8800"},
            {"bio", "Карты и чаты"},
            {"status", "online"},
            {"username", "anna"},
            {"reputation_score", 250},
            {"trust_level", 5},
            {"badges", {"founder", "explorer"}},
            {"is_verified", true},
            {"is_local", true},
            {"email_verified", true},
            {"last_violation", "2024-02-01T08:30:00.250Z"},
            {"created_at", "2023-01-01T00:00:00.123456Z"},
            {"updated_at", 1709287200000},
            {"balance", 12.7},
            {"language", "ru"}};
}

} // namespace

// Expected defaults: reputation 100, trust level 3, language "en", balance 0, empty badges and
// false flags.
TEST(UserEntity, MinimalObjectTakesDefaults)
{
    const User user = User::fromJson(minimalUser());
    EXPECT_EQ(user.id, 7);
    EXPECT_EQ(user.email, QStringLiteral("a@b.c"));
    EXPECT_EQ(user.reputationScore, 100);
    EXPECT_EQ(user.trustLevel, 3);
    EXPECT_EQ(user.language, QStringLiteral("en"));
    EXPECT_EQ(user.balance, 0);
    EXPECT_TRUE(user.badges.isEmpty());
    EXPECT_FALSE(user.isVerified || user.isLocal || user.emailVerified);
    EXPECT_FALSE(user.name || user.avatarUrl || user.avatarEmoji || user.avatarColor || user.bio || user.status
                 || user.username || user.lastViolation);
    // The number 1500 is read as milliseconds into a local value.
    EXPECT_EQ(user.createdAt, DateTime::fromMillis(1500, false));
    // ISO text with a designator names that instant, turned into a local value.
    EXPECT_EQ(user.updatedAt, DateTime::fromMillis(1709287200000, false));
}

// Every key with a default is set to null; id, email and the two dates are left out because a null
// there throws.
TEST(UserEntity, NullsTakeDefaultsLikeMissingKeys)
{
    json j = minimalUser();
    for (const char *key : {"name", "avatar_url", "avatar_emoji", "avatar_color", "bio", "status", "username",
                            "reputation_score", "trust_level", "badges", "is_verified", "is_local", "email_verified",
                            "last_violation", "balance", "language"})
        j[key] = nullptr;
    EXPECT_EQ(User::fromJson(j), User::fromJson(minimalUser()));
}

TEST(UserEntity, FullObject)
{
    const User user = User::fromJson(fullUser());
    EXPECT_EQ(user.name, QStringLiteral("Anna"));
    EXPECT_EQ(user.avatarEmoji, QStringLiteral("🦊"));
    EXPECT_EQ(user.bio, QStringLiteral("Карты и чаты"));
    EXPECT_EQ(user.username, QStringLiteral("anna"));
    EXPECT_EQ(user.reputationScore, 250);
    EXPECT_EQ(user.trustLevel, 5);
    EXPECT_EQ(user.badges, (QStringList{QStringLiteral("founder"), QStringLiteral("explorer")}));
    EXPECT_TRUE(user.isVerified && user.isLocal && user.emailVerified);
    ASSERT_TRUE(user.lastViolation);
    // A UTC ISO date is still held as local, unlike Wallet, which keeps the UTC flag.
    EXPECT_FALSE(user.lastViolation->isUtc());
    // All six fractional digits survive: 2023-01-01T00:00:00.123456Z gives 1672531200123456
    // microseconds.
    EXPECT_EQ(user.createdAt.micros(), 1672531200123456LL);
    EXPECT_FALSE(user.createdAt.isUtc());
    // balance 12.7 truncates to 12.
    EXPECT_EQ(user.balance, 12);
    EXPECT_EQ(user.language, QStringLiteral("ru"));
}

TEST(UserEntity, ZeroDateReadsAsNow)
{
    json j = minimalUser();
    j["created_at"] = "0001-01-01T00:00:00Z";
    // The year-one date is replaced by the current time, held as local.
    EXPECT_TRUE(isRecentLocal(User::fromJson(j).createdAt));
}

// createdAt is set to a UTC value so its ISO form, with six fractional digits and a Z, can be
// matched exactly.
TEST(UserEntity, WritesNineteenKeysWithIsoDates)
{
    User user = User::fromJson(fullUser());
    user.createdAt = DateTime::fromMicros(1709287200123456LL, true);
    const json j = user.toJson();
    EXPECT_EQ(j.size(), 19u);
    for (const char *key : {"id", "email", "name", "avatar_url", "avatar_emoji", "avatar_color", "bio", "status",
                            "username", "reputation_score", "trust_level", "badges", "is_verified", "is_local",
                            "email_verified", "last_violation", "created_at", "updated_at", "language"})
        EXPECT_TRUE(j.contains(key)) << key;
    // balance is read but never written.
    EXPECT_FALSE(j.contains("balance"));
    EXPECT_EQ(j["created_at"], "2024-03-01T10:00:00.123456Z");
    EXPECT_EQ(j["badges"], json({"founder", "explorer"}));
    EXPECT_EQ(j["reputation_score"], 250);
    EXPECT_TRUE(j["is_local"].is_boolean());

    // Optional fields with no value are written as null, and empty badges as an empty array.
    const json minimal = User::fromJson(minimalUser()).toJson();
    EXPECT_TRUE(minimal["name"].is_null());
    EXPECT_TRUE(minimal["last_violation"].is_null());
    EXPECT_EQ(minimal["badges"], json::array());
}

TEST(UserEntity, RoundTripKeepsEverythingButBalance)
{
    User original = User::fromJson(fullUser());
    original.updatedAt = DateTime::fromMicros(-1, false); // one microsecond before the epoch survives the text form
    // The object is dumped to text and parsed again, so the test covers the JSON text form, not
    // just the json value.
    const User back = User::fromJson(json::parse(original.toJson().dump()));

    // balance is not written, so the read-back user has the default 0 there and matches otherwise.
    User expected = original;
    expected.balance = 0;
    EXPECT_EQ(back, expected);
    EXPECT_EQ(qHash(back), qHash(expected));

    // A UTC date comes back as the same instant held as a local value.
    User utc = original;
    utc.createdAt = DateTime::fromMicros(1709287200123456LL, true);
    // A UTC createdAt is written and read back as a local value with the same 1709287200123456
    // microseconds.
    EXPECT_EQ(User::fromJson(utc.toJson()).createdAt, DateTime::fromMicros(1709287200123456LL, false));
}

TEST(UserEntity, RejectsWronglyTypedFields)
{
    struct Case {
        const char *key;
        json value;
        enum { type, conversion, format, range } error;
    };
    // A null, real or boolean date gives ConversionError, while a null id or email gives
    // TypeError; 42.0 and 5.0 are rejected for integer fields.
    const Case cases[] = {
        {"id", json(18446744073709551615ULL), Case::range}, // no wrap-around to -1
        {"created_at", json(18446744073709551615ULL), Case::range},
        {"id", "42", Case::type},
        {"id", 42.0, Case::type},
        {"id", nullptr, Case::type},
        {"email", nullptr, Case::type},
        {"email", 5, Case::type},
        {"name", 5, Case::type},
        {"reputation_score", 5.0, Case::type},
        {"trust_level", "3", Case::type},
        {"badges", "founder", Case::type},
        {"badges", json({"a", 1}), Case::type},
        {"is_verified", 1, Case::type},
        {"balance", "5", Case::type},
        {"language", 5, Case::type},
        {"created_at", nullptr, Case::conversion},
        {"updated_at", 1.5, Case::conversion},
        {"last_violation", true, Case::conversion},
        {"created_at", "yesterday", Case::format},
    };
    for (const Case &c : cases) {
        json j = minimalUser();
        // Assigning by key replaces that one field of the minimal object, so each case has exactly
        // one bad value.
        j[c.key] = c.value;
        // The trace prints the failing object on any EXPECT failure inside this iteration.
        SCOPED_TRACE(j.dump());
        switch (c.error) {
        case Case::type: EXPECT_THROW(User::fromJson(j), TypeError); break;
        case Case::conversion: EXPECT_THROW(User::fromJson(j), ConversionError); break;
        case Case::format: EXPECT_THROW(User::fromJson(j), FormatError); break;
        case Case::range: EXPECT_THROW(User::fromJson(j), RangeError); break;
        }
    }
    json missingDate = minimalUser();
    missingDate.erase("updated_at");
    // A missing updated_at reaches the same date conversion as a null, and the message text is
    // checked as well as the error type.
    try {
        User::fromJson(missingDate);
        FAIL() << "a user without updated_at was read";
    } catch (const ConversionError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("CastToDateTime failure null"));
    }
    // A top-level array instead of an object throws TypeError.
    EXPECT_THROW(User::fromJson(json::array()), TypeError);
}

TEST(UserEntity, CopyWithReplacesOnlyGivenFields)
{
    const User user = User::fromJson(fullUser());
    // Only the named fields are replaced; bio set to an empty string stays an empty string, not a
    // missing value.
    const User edited = user.copyWith({.name = QStringLiteral("Anya"), .bio = QStringLiteral(""),
                                       .language = QStringLiteral("de")});
    EXPECT_EQ(edited.name, QStringLiteral("Anya"));
    EXPECT_EQ(edited.bio, QStringLiteral(""));
    EXPECT_EQ(edited.language, QStringLiteral("de"));
    // Putting back the three original values must give a user equal to the source, so copyWith
    // changed nothing else.
    User expected = edited;
    expected.name = user.name;
    expected.bio = user.bio;
    expected.language = user.language;
    EXPECT_EQ(expected, user);
    // An empty argument keeps every field.
    EXPECT_EQ(user.copyWith({}), user);
}

TEST(UserEntity, EqualityAndHashCoverEveryField)
{
    const User base = User::fromJson(fullUser());
    // Each lambda changes one field, from id down to language, including the UTC flag of createdAt
    // and a one-microsecond step in updatedAt.
    const std::function<void(User &)> changes[] = {
        [](User &u) { u.id += 1; },
        [](User &u) { u.email += QLatin1Char('x'); },
        [](User &u) { u.name.reset(); },
        [](User &u) { u.avatarUrl = QStringLiteral("x"); },
        [](User &u) { u.avatarEmoji.reset(); },
        [](User &u) { u.avatarColor = QStringLiteral("#000000"); },
        [](User &u) { u.bio.reset(); },
        [](User &u) { u.status.reset(); },
        [](User &u) { u.username = QStringLiteral("other"); },
        [](User &u) { u.reputationScore += 1; },
        [](User &u) { u.trustLevel += 1; },
        [](User &u) { u.badges.removeLast(); },
        [](User &u) { u.isVerified = !u.isVerified; },
        [](User &u) { u.isLocal = !u.isLocal; },
        [](User &u) { u.emailVerified = !u.emailVerified; },
        [](User &u) { u.lastViolation.reset(); },
        [](User &u) { u.createdAt = u.createdAt.toUtc(); }, // same instant, other flag
        [](User &u) { u.updatedAt = DateTime::fromMicros(u.updatedAt.micros() + 1, false); },
        [](User &u) { u.balance += 1; },
        [](User &u) { u.language = QStringLiteral("fr"); },
    };
    EXPECT_EQ(User::fromJson(fullUser()), base);
    EXPECT_EQ(qHash(User::fromJson(fullUser())), qHash(base));
    int index = 0;
    for (const auto &change : changes) {
        User changed = base;
        change(changed);
        EXPECT_NE(changed, base) << "field " << index;
        // Both operator== and qHash must tell each changed user from base, so each field feeds
        // both.
        EXPECT_NE(qHash(changed), qHash(base)) << "field " << index;
        ++index;
    }
}
