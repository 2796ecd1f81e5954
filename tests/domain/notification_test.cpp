/*
 * Tests AppNotification::fromJson and its helpers. notificationTypeFromString maps exact wire
 * names to a NotificationType and anything else to unknown. fromJson needs a numeric id and a text
 * created_at, takes type as text or null, and reads the remaining keys into optional fields that
 * stay empty when absent. Times are parsed from ISO text, cut to six fraction digits, and flagged
 * UTC when the text carries a zone designator. copyWith with no arguments returns a copy marked as
 * read.
 */
#include "core/utils/errors.h"
#include "domain/entities/app_notification.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace moxil;
using nlohmann::json;

namespace {

json minimalNotification()
{
    // The smallest accepted body: a numeric id, a known type and a UTC creation time.
    return {{"id", 3}, {"type", "square_attack"}, {"created_at", "2024-03-01T10:00:00Z"}};
}

json fullNotification()
{
    // The id is the float 3.0, which still reads as 3, and the amount 15.8 is cut to 15.
    return {{"id", 3.0},
            {"type", "temp_banned"},
            {"is_read", false},
            {"created_at", "2024-03-01T10:00:00.123456789Z"},
            {"chat_id", 12},
            {"chat_name", "Арбат"},
            {"message_id", "m-7"},
            {"point_id", 4},
            {"point_name", "Фонтан"},
            {"amount", 15.8},
            {"count", 2},
            {"days_left", 6},
            {"reputation_score", 140},
            {"actor_name", "Boris"},
            {"ban_until", "2024-03-02T10:00:00.5+03:00"},
            {"report_id", 77},
            {"message_preview", "Hello there"},
            {"new_chat_id", 13},
            {"new_chat_name", "Тверская"}};
}

// AppNotification has no value equality; the test compares every field but isRead.
bool sameApartFromRead(const AppNotification &a, const AppNotification &b)
{
    // A field added to AppNotification must be added here too, or the copy test cannot notice a
    // change to it.
    return a.id == b.id && a.type == b.type && a.createdAt == b.createdAt && a.chatId == b.chatId
        && a.chatName == b.chatName && a.messageId == b.messageId && a.pointId == b.pointId
        && a.pointName == b.pointName && a.amount == b.amount && a.count == b.count && a.daysLeft == b.daysLeft
        && a.reputationScore == b.reputationScore && a.actorName == b.actorName && a.banUntil == b.banUntil
        && a.reportId == b.reportId && a.messagePreview == b.messagePreview && a.newChatId == b.newChatId
        && a.newChatName == b.newChatName;
}

} // namespace

TEST(NotificationEntity, EveryWireNameHasItsKind)
{
    struct Case {
        const char16_t *wire;
        NotificationType expected;
    };
    // Wire names match only exactly, so changed case, a trailing space, an empty string or an
    // unlisted name all give unknown.
    const Case cases[] = {
        {u"square_attack", NotificationType::squareAttack},
        {u"square_captured", NotificationType::squareCaptured},
        {u"square_lost", NotificationType::squareLost},
        {u"square_defended", NotificationType::squareDefended},
        {u"checkin_at_point", NotificationType::checkinAtPoint},
        {u"daily_checkin_count", NotificationType::dailyCheckinCount},
        {u"point_expiring_week", NotificationType::pointExpiringWeek},
        {u"point_expiring_day", NotificationType::pointExpiringDay},
        {u"point_expiring_today", NotificationType::pointExpiringToday},
        {u"tolven_invite_reward", NotificationType::tolvenInviteReward},
        {u"commission_earned", NotificationType::commissionEarned},
        {u"reply_in_chat", NotificationType::replyInChat},
        {u"reputation_increased", NotificationType::reputationIncreased},
        {u"reputation_can_points", NotificationType::reputationCanPoints},
        {u"reputation_cannot_send", NotificationType::reputationCannotSend},
        {u"temp_banned", NotificationType::tempBanned},
        {u"perm_banned", NotificationType::permBanned},
        {u"message_reported", NotificationType::messageReported},
        {u"report_confirmed", NotificationType::reportConfirmed},
        {u"chat_absorbed", NotificationType::chatAbsorbed},
        {u"", NotificationType::unknown},
        {u"Square_Attack", NotificationType::unknown},
        {u"SQUARE_ATTACK", NotificationType::unknown},
        {u"square_attack ", NotificationType::unknown},
        {u"gift_received", NotificationType::unknown},
    };
    QSet<int> kinds;
    for (const Case &c : cases) {
        EXPECT_EQ(notificationTypeFromString(QStringView(c.wire)), c.expected) << QString::fromUtf16(c.wire).toStdString();
        kinds.insert(int(notificationTypeFromString(QStringView(c.wire))));
    }
    // Collecting the kinds in a set proves the twenty names map to twenty different values, with
    // unknown as the twenty-first.
    EXPECT_EQ(kinds.size(), 21); // twenty kinds and unknown, none shared
}

TEST(NotificationEntity, TypeFieldFallsBackToUnknown)
{
    // A null or unknown type falls back to unknown instead of throwing; only a non-text type such
    // as 5 throws.
    for (const json &type : {json(nullptr), json("not_a_kind"), json("Temp_Banned"), json("")}) {
        json j = minimalNotification();
        j["type"] = type;
        EXPECT_EQ(AppNotification::fromJson(j).type, NotificationType::unknown) << type.dump();
    }
    json missing = minimalNotification();
    missing.erase("type");
    EXPECT_EQ(AppNotification::fromJson(missing).type, NotificationType::unknown);
    EXPECT_EQ(AppNotification::fromJson(minimalNotification()).type, NotificationType::squareAttack);
}

TEST(NotificationEntity, ReadsEveryField)
{
    const AppNotification n = AppNotification::fromJson(fullNotification());
    EXPECT_EQ(n.id, 3);
    EXPECT_EQ(n.type, NotificationType::tempBanned);
    EXPECT_FALSE(n.isRead);
    // Nine fraction digits are cut to six; the designator keeps the value UTC.
    EXPECT_EQ(n.createdAt, DateTime::fromMicros(1709287200123456LL, true));
    EXPECT_EQ(n.chatId, 12);
    EXPECT_EQ(n.chatName, QStringLiteral("Арбат"));
    EXPECT_EQ(n.messageId, QStringLiteral("m-7"));
    EXPECT_EQ(n.pointId, 4);
    EXPECT_EQ(n.pointName, QStringLiteral("Фонтан"));
    EXPECT_EQ(n.amount, 15);
    EXPECT_EQ(n.count, 2);
    EXPECT_EQ(n.daysLeft, 6);
    EXPECT_EQ(n.reputationScore, 140);
    EXPECT_EQ(n.actorName, QStringLiteral("Boris"));
    // At +03:00 the local 10:00:00.5 is 07:00:00.5 UTC, so 1709287200 + 86400 - 10800 = 1709362800
    // seconds plus 500000 microseconds.
    EXPECT_EQ(n.banUntil, DateTime::fromMicros(1709362800500000LL, true));
    EXPECT_EQ(n.reportId, 77);
    EXPECT_EQ(n.messagePreview, QStringLiteral("Hello there"));
    EXPECT_EQ(n.newChatId, 13);
    EXPECT_EQ(n.newChatName, QStringLiteral("Тверская"));

    const AppNotification bare = AppNotification::fromJson(minimalNotification());
    EXPECT_FALSE(bare.isRead);
    // Every optional field is empty when its key is absent, and isRead defaults to false.
    EXPECT_FALSE(bare.chatId || bare.chatName || bare.messageId || bare.pointId || bare.pointName || bare.amount
                 || bare.count || bare.daysLeft || bare.reputationScore || bare.actorName || bare.banUntil
                 || bare.reportId || bare.messagePreview || bare.newChatId || bare.newChatName);
}

TEST(NotificationEntity, CreationTimeFractions)
{
    struct Case {
        const char *text;
        std::int64_t micros;
        bool utc;
    };
    // Fractions longer than six digits are cut, not rounded, so .999999999 gives 999999
    // microseconds. An offset is applied and the result is flagged UTC: 10:00 at +01:00 is 09:00
    // UTC, which is 1709283600 seconds.
    const Case cases[] = {
        {"2024-03-01T10:00:00.123456789Z", 1709287200123456LL, true},
        {"2024-03-01T10:00:00.1234567Z", 1709287200123456LL, true},
        {"2024-03-01T10:00:00.123Z", 1709287200123000LL, true},
        {"2024-03-01T10:00:00Z", 1709287200000000LL, true},
        {"2024-03-01T10:00:00.999999999+01:00", 1709283600999999LL, true},
    };
    for (const Case &c : cases) {
        json j = minimalNotification();
        j["created_at"] = c.text;
        const DateTime d = AppNotification::fromJson(j).createdAt;
        EXPECT_EQ(d.micros(), c.micros) << c.text;
        EXPECT_EQ(d.isUtc(), c.utc) << c.text;
    }
    json local = minimalNotification();
    local["created_at"] = "2024-03-01T10:00:00.123456789";
    // Without a zone designator the time is kept as local.
    EXPECT_FALSE(AppNotification::fromJson(local).createdAt.isUtc());
}

TEST(NotificationEntity, RejectsBadInput)
{
    struct Case {
        const char *key;
        json value; // discarded: key missing
        bool format; // FormatError only, not a type error
    };
    // Wrong JSON types throw TypeError, including created_at and ban_until given as epoch
    // milliseconds and chat_id given as text. Only strings that cannot be read as dates throw
    // FormatError.
    const Case cases[] = {
        {"id", json(json::value_t::discarded), false},
        {"id", "3", false},
        {"type", 5, false},
        {"is_read", 1, false},
        {"created_at", json(json::value_t::discarded), false},
        {"created_at", 1709287200000, false},
        {"created_at", "yesterday", true},
        {"message_id", 7, false},
        {"ban_until", 1709287200000, false},
        {"ban_until", "tomorrow", true},
        {"chat_id", "12", false},
        {"chat_name", 5, false},
    };
    for (const Case &c : cases) {
        json j = minimalNotification();
        if (c.value.is_discarded())
            j.erase(c.key);
        else
            j[c.key] = c.value;
        if (c.format)
            EXPECT_THROW(AppNotification::fromJson(j), FormatError) << j.dump();
        else
            EXPECT_THROW(AppNotification::fromJson(j), TypeError) << j.dump();
    }
    json textId = minimalNotification();
    textId["message_id"] = "7";
    // message_id must be text, so "7" is accepted while the number 7 throws.
    EXPECT_EQ(AppNotification::fromJson(textId).messageId, QStringLiteral("7"));
}

TEST(NotificationEntity, ReadCopyDiffersOnlyInReadFlag)
{
    const AppNotification n = AppNotification::fromJson(fullNotification());
    // copyWith takes no arguments and sets isRead, and copying a notification that is already read
    // keeps it read.
    const AppNotification read = n.copyWith();
    EXPECT_TRUE(read.isRead);
    EXPECT_TRUE(sameApartFromRead(read, n));
    EXPECT_TRUE(read.copyWith().isRead);
}
