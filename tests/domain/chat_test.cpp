/*
 * Tests how the chat entities (Chat, ChatActions, ChatMember, ChatSquare, ChatPeer) read and write
 * JSON, and what they count in equality and hashing. Small JSON builders in the anonymous
 * namespace supply a minimal chat with only the required keys and a full chat whose every value
 * differs from its default. The `with` and `without` helpers derive one-key variants from them.
 * Tests check defaults, each field read, the exception type for each wrong input, round trips
 * through toJson, and the fields that equality ignores.
 */
#include "core/utils/errors.h"
#include "domain/entities/chat.h"
#include "domain/entities/chat_actions.h"
#include "domain/entities/chat_member.h"
#include "domain/entities/chat_with_actions.h"

#include <QSet>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace moxil;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Holds when `d` is within five seconds (5,000,000 microseconds) of the current time and is not
// UTC; this matches fields that default to the local current time when their key is absent.
bool isNow(const DateTime &d)
{
    return std::llabs(d.micros() - DateTime::now().micros()) < 5'000'000 && !d.isUtc();
}

json userJson(int id)
{
    return {{"id", id},
            {"email", "user" + std::to_string(id) + "@example.org"},
            {"name", "User " + std::to_string(id)},
            {"created_at", 1600000000000},
            {"updated_at", 1600000000000}};
}

// Builds a message in chat 3 from sender 9; content and sent_at are offset by the id, so id 1
// gives "pinned 1" and distinct ids give unequal messages.
json messageJson(int id)
{
    return {{"id", id}, {"chat_id", 3}, {"sender_id", 9}, {"content", "pinned " + std::to_string(id)},
            {"sent_at", 1700000000000 + id}};
}

// Holds only id, name and owner_id; RejectsWrongKinds shows that dropping id or name, or nulling
// owner_id, fails, and every other field takes a default.
json minimalChat()
{
    return {{"id", 3}, {"name", "Centre"}, {"owner_id", 9}};
}

// Sets every key to a non-default value so each test can tell a read field from a defaulted one.
// It mixes date forms: created_at is epoch milliseconds and updated_at is text. Type 4 reads as
// Chat::directType. The peer id 12.0 and reputation 88.6 read as 12 and 88.
json fullChat()
{
    return {{"id", 3},
            {"name", "Centre"},
            {"description", "Downtown"},
            {"icon", "star"},
            {"color", "#112233"},
            {"level", 2},
            {"type", 4},
            {"owner_id", 9},
            {"message_ttl_days", 7},
            {"username", "centre"},
            {"address", "centre-addr"},
            {"unread_count", 5},
            {"last_message", "hello"},
            {"owner", userJson(9)},
            {"squares",
             json::array({{{"id", 1},
                           {"latitude", 55.755},
                           {"longitude", 37.615},
                           {"level", 2},
                           {"chat_id", 3},
                           {"created_at", 1000},
                           {"last_checkin", 2000},
                           {"vertices", json::array({{55.75, 37.61}, {55.76, 37.61}, {55.76, 37.62}})}}})},
            {"polygon", json::array({json::array({{55, 37}, {55.5, 37.5}, {56, 37}})})},
            {"holes", json::array({json::array({{55.1, 37.1}, {55.2, 37.1}, {55.2, 37.2}})})},
            {"member_count", 40},
            {"pinned_messages", json::array({messageJson(1)})},
            {"created_at", 1700000000000},
            {"updated_at", "2024-03-01T10:00:00Z"},
            {"allow_points", false},
            {"allow_messages", false},
            {"point_creation_fee", 15},
            {"background", 3},
            {"notifications_enabled", false},
            {"autoban_enabled", true},
            {"peer",
             {{"id", 12.0},
              {"username", "ann"},
              {"name", "Ann"},
              {"avatar_emoji", "🐱"},
              {"avatar_color", "#FF0000"},
              {"avatar_url", "https://a/ann"},
              {"bio", "hi"},
              {"reputation_score", 88.6}}}};
}

// Takes `base` by value, so the caller's object is untouched; sets or replaces `key`.
json with(json base, const std::string &key, json value)
{
    base[key] = std::move(value);
    return base;
}

// Works on a copy like `with`; the returned object lacks `key`.
json without(json base, const std::string &key)
{
    base.erase(key);
    return base;
}

} // namespace

// Only the three required keys are given, so each assertion checks one default, including true for
// the allow and notification flags and false for autoban.
TEST(Chat, MinimalObjectTakesDefaults)
{
    const Chat c = Chat::fromJson(minimalChat());
    EXPECT_EQ(c.icon, QStringLiteral("chat"));
    EXPECT_EQ(c.color, QStringLiteral("#007AFF"));
    EXPECT_EQ(c.level, 1);
    EXPECT_EQ(c.type, 0);
    EXPECT_EQ(c.messageTtlDays, 1);
    EXPECT_EQ(c.unreadCount, 0);
    EXPECT_EQ(c.memberCount, 0);
    EXPECT_EQ(c.pointCreationFee, 0);
    EXPECT_EQ(c.background, 0);
    EXPECT_TRUE(c.squares.isEmpty() && c.polygon.isEmpty() && c.holes.isEmpty() && c.pinnedMessages.isEmpty());
    EXPECT_TRUE(c.allowPoints && c.allowMessages && c.notificationsEnabled);
    EXPECT_FALSE(c.autobanEnabled);
    // Absent created_at and updated_at default to the local current time, not to zero.
    EXPECT_TRUE(isNow(c.createdAt) && isNow(c.updatedAt));
    EXPECT_FALSE(c.owner || c.peer || c.draftText || c.draftUpdatedAt);
    EXPECT_FALSE(c.description || c.username || c.address || c.lastMessage);
    EXPECT_FALSE(c.hasDraft());
}

TEST(Chat, FullObjectReadsEveryField)
{
    const Chat c = Chat::fromJson(fullChat());
    EXPECT_EQ(c.description, QStringLiteral("Downtown"));
    EXPECT_EQ(c.type, Chat::directType);
    EXPECT_EQ(c.messageTtlDays, 7);
    EXPECT_EQ(c.address, QStringLiteral("centre-addr"));
    ASSERT_TRUE(c.owner);
    EXPECT_EQ(c.owner->email, QStringLiteral("user9@example.org"));
    ASSERT_EQ(c.squares.size(), 1);
    const ChatSquare &s = c.squares[0];
    EXPECT_EQ(s.level, 2);
    EXPECT_EQ(s.chatId, 3);
    // A checkin given as epoch milliseconds reads as a local date, the same as
    // DateTime::fromMillis(2000, false).
    EXPECT_EQ(s.lastCheckin, DateTime::fromMillis(2000, false));
    ASSERT_TRUE(s.vertices);
    EXPECT_EQ(s.vertices->size(), 3);
    EXPECT_EQ(c.polygon, (QList<Ring>{{{55.0, 37.0}, {55.5, 37.5}, {56.0, 37.0}}}));
    EXPECT_EQ(c.holes.size(), 1);
    EXPECT_EQ(c.memberCount, 40);
    ASSERT_EQ(c.pinnedMessages.size(), 1);
    EXPECT_EQ(c.pinnedMessages[0].content, QStringLiteral("pinned 1"));
    EXPECT_EQ(c.createdAt, DateTime::fromMillis(1700000000000, false));
    EXPECT_TRUE(c.updatedAt.isUtc());
    EXPECT_FALSE(c.allowPoints || c.allowMessages || c.notificationsEnabled);
    EXPECT_TRUE(c.autobanEnabled);
    EXPECT_EQ(c.pointCreationFee, 15);
    EXPECT_EQ(c.background, 3);
    ASSERT_TRUE(c.peer);
    EXPECT_EQ(c.peer->id, 12);
    // The real 88.6 is truncated to 88, not rounded.
    EXPECT_EQ(c.peer->reputationScore, 88);
    EXPECT_EQ(c.peer->avatarEmoji, QStringLiteral("🐱"));
    EXPECT_EQ(c.peer->bio, QStringLiteral("hi"));
}

// The lifetime defaults by chat type: 30 days for type 4 (direct) and 1 day for any other type,
// including null. A real is truncated toward zero, so 7.9 gives 7 and -2.5 gives -2, and an
// explicit 0 is kept.
TEST(Chat, MessageLifetime)
{
    struct Case {
        const char *what;
        json type;
        json ttl;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"group, no lifetime", 0, nullptr, 1},
        {"direct, no lifetime", 4, nullptr, 30},
        {"direct with lifetime", 4, 3, 3},
        {"real lifetime truncated", 0, 7.9, 7},
        {"negative real truncated toward zero", 0, -2.5, -2},
        {"zero kept", 4, 0, 0},
        {"type null", nullptr, nullptr, 1},
        {"other type", 2, nullptr, 1},
    };
    for (const auto &c : cases) {
        json object = minimalChat();
        object["type"] = c.type;
        // Null ttl entries leave message_ttl_days unset, which tests the default rule, while
        // `type` is always written, even as null.
        if (!c.ttl.is_null())
            object["message_ttl_days"] = c.ttl;
        EXPECT_EQ(Chat::fromJson(object).messageTtlDays, c.expected) << c.what;
    }
    EXPECT_EQ(Chat::fromJson(with(minimalChat(), "type", 4)).messageTtlDays, 30); // key missing, not null
    // Text that looks numeric is still rejected rather than parsed.
    EXPECT_THROW(Chat::fromJson(with(minimalChat(), "message_ttl_days", "7")), TypeError);
}

// Integer coordinates in outlines and vertices are stored as doubles, so 55 compares equal to
// 55.0.
TEST(Chat, OutlinesReadNumbersAsReals)
{
    const Chat c = Chat::fromJson(with(minimalChat(), "polygon", json::array({json::array({{55, 37}})})));
    ASSERT_EQ(c.polygon.size(), 1);
    EXPECT_EQ(c.polygon[0][0], (Vertex{55.0, 37.0}));
    // Being stored as a real, the coordinate is written back as a float even though the input was
    // an integer.
    EXPECT_TRUE(c.toJson()["polygon"][0][0][0].is_number_float());

    const ChatSquare s = ChatSquare::fromJson({{"id", 1}, {"latitude", 55}, {"longitude", 37},
                                               {"vertices", json::array({{55, 37}})}});
    EXPECT_EQ(s.latitude, 55.0);
    EXPECT_EQ(s.vertices, (Ring{{55.0, 37.0}}));
}

// Each case changes one key of the minimal chat; identifiers and levels must be integers (3.0 and
// 1.5 fail), flags must be booleans (1 fails), and the nested objects and lists must have the
// right shape.
TEST(Chat, RejectsWrongKinds)
{
    struct Case {
        const char *what;
        json object;
    };
    const Case typeErrors[] = {
        {"id missing", without(minimalChat(), "id")},
        {"id as text", with(minimalChat(), "id", "3")},
        {"id as real", with(minimalChat(), "id", 3.0)},
        {"name missing", without(minimalChat(), "name")},
        {"owner_id null", with(minimalChat(), "owner_id", nullptr)},
        {"level as real", with(minimalChat(), "level", 1.5)},
        {"owner as text", with(minimalChat(), "owner", "ann")},
        {"peer as list", with(minimalChat(), "peer", json::array())},
        {"peer id as text", with(minimalChat(), "peer", {{"id", "12"}})},
        {"square not an object", with(minimalChat(), "squares", json::array({1}))},
        {"pinned message not an object", with(minimalChat(), "pinned_messages", json::array({"hi"}))},
        {"polygon ring not a list", with(minimalChat(), "polygon", json::array({1}))},
        {"polygon point not a list", with(minimalChat(), "polygon", json::array({json::array({1})}))},
        {"polygon coordinate as text", with(minimalChat(), "holes", json::array({json::array({{"55", 37}})}))},
        {"polygon as object", with(minimalChat(), "polygon", json::object())},
        {"allow_points as 1", with(minimalChat(), "allow_points", 1)},
        {"owner without email",
         with(minimalChat(), "owner", {{"id", 1}, {"created_at", 1}, {"updated_at", 1}})},
    };
    // The case name is streamed into the failure message so a failing row can be identified.
    for (const auto &c : typeErrors)
        EXPECT_THROW(Chat::fromJson(c.object), TypeError) << c.what;

    // Nested readers' own failures fail the chat too.
    EXPECT_THROW(Chat::fromJson(with(minimalChat(), "owner", {{"id", 1}, {"email", "a@b"}})), ConversionError);
    EXPECT_THROW(Chat::fromJson(with(minimalChat(), "pinned_messages", json::array({without(messageJson(1), "id")}))),
                 ConversionError);
    // A date string that cannot be parsed is a FormatError, apart from the TypeError raised for a
    // wrong JSON kind.
    EXPECT_THROW(Chat::fromJson(with(minimalChat(), "updated_at", "yesterday")), FormatError);
}

// A draft is added first so the test can show that toJson drops it, along with owner and peer,
// while writing every other field listed.
TEST(Chat, WritesItsFormWithoutOwnerPeerOrDraft)
{
    const Chat original = Chat::fromJson(fullChat()).copyWith(QStringLiteral("draft"), DateTime::now());
    const json written = original.toJson();

    std::vector<std::string> keys;
    for (const auto &item : written.items())
        keys.push_back(item.key());
    std::vector<std::string> expected = {
        "id",           "name",       "description",  "icon",          "color",           "level",
        "type",         "owner_id",   "username",     "address",       "unread_count",    "last_message",
        "squares",      "polygon",    "holes",        "member_count",  "pinned_messages", "created_at",
        "updated_at",   "allow_points", "allow_messages", "point_creation_fee", "background", "notifications_enabled",
        "autoban_enabled", "message_ttl_days"};
    // Both lists are sorted so only the set of keys is compared, not the order they were written
    // in.
    std::sort(keys.begin(), keys.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys, expected);
    // The text updated_at is written as epoch milliseconds, the same form as created_at.
    EXPECT_EQ(written["updated_at"], 1709287200000);
    EXPECT_EQ(written["message_ttl_days"], 7);
    EXPECT_EQ(written["member_count"], 40);
    EXPECT_EQ(written["pinned_messages"][0]["content"], "pinned 1");
    EXPECT_EQ(written["squares"][0]["vertices"][1], json::array({55.76, 37.61}));

    // Reading the written form back yields no owner, peer or draft, since none were written.
    const Chat back = Chat::fromJson(written);
    EXPECT_FALSE(back.owner || back.peer || back.draftText || back.draftUpdatedAt);
    // Lifetime, member count and pins are compared one by one because Chat equality ignores them
    // (see the next test), so `restored == original` alone would not prove they survived.
    EXPECT_EQ(back.messageTtlDays, original.messageTtlDays);
    EXPECT_EQ(back.memberCount, original.memberCount);
    EXPECT_EQ(back.pinnedMessages, original.pinnedMessages);

    // With the unwritten parts put back (dates come back local), the chat is the same.
    Chat restored = back.copyWith(original.draftText, original.draftUpdatedAt);
    restored.owner = original.owner;
    restored.peer = original.peer;
    // The read-back updatedAt is local while the original was UTC; since UTC-ness counts in
    // equality, the original is copied back after checking that the instant matches.
    restored.updatedAt = original.updatedAt;
    EXPECT_EQ(back.updatedAt.micros(), original.updatedAt.micros());
    EXPECT_EQ(restored, original);
    EXPECT_EQ(qHash(restored), qHash(original));

    // Absent optional text fields are written as explicit nulls rather than left out, and an
    // absent polygon is written as an empty array.
    const json minimal = Chat::fromJson(minimalChat()).toJson();
    for (const char *key : {"description", "username", "address", "last_message"})
        EXPECT_TRUE(minimal.at(key).is_null()) << key;
    EXPECT_EQ(minimal["polygon"], json::array());
}

// memberCount, pinnedMessages and messageTtlDays are left out of both equality and the hash, while
// each single change made through `change` below must make the chat unequal.
TEST(Chat, EqualityLeavesOutCountsPinsAndLifetime)
{
    const Chat base = Chat::fromJson(fullChat());

    Chat counted = base;
    counted.memberCount = 99;
    counted.pinnedMessages.clear();
    counted.messageTtlDays = 365;
    EXPECT_EQ(counted, base);
    EXPECT_EQ(qHash(counted), qHash(base));

    QList<Chat> changed;
    auto change = [&](auto mutate) {
        Chat c = base;
        mutate(c);
        changed.append(c);
    };
    change([](Chat &c) { c.draftText = QStringLiteral("hi"); });
    change([](Chat &c) { c.draftUpdatedAt = DateTime::fromMillis(5, false); });
    change([](Chat &c) { c.peer->bio = std::nullopt; });
    change([](Chat &c) { c.owner->name = QStringLiteral("Other"); });
    change([](Chat &c) { c.squares[0].level = 3; });
    change([](Chat &c) { c.holes.clear(); });
    // Moving the same instant to local time makes the chat unequal, so the time zone is part of
    // equality.
    change([](Chat &c) { c.updatedAt = c.updatedAt.toLocal(); });
    change([](Chat &c) { c.unreadCount = 0; });
    QSet<size_t> hashes{qHash(base)};
    for (const Chat &c : changed) {
        EXPECT_NE(c, base);
        hashes.insert(qHash(c));
    }
    // The set must hold 9 distinct hashes: base plus 8 changed chats, so each change also changes
    // the hash, and no two changes hash alike.
    EXPECT_EQ(hashes.size(), changed.size() + 1);
}

// lastActivityAt returns the latest of updatedAt, lastMessageAt and the draft time. With a message
// 60 seconds after the update it is the message. A draft at +120 seconds wins, and a draft at +30
// seconds loses to the message.
TEST(Chat, LastActivityCountsTheNewestMessageSeen)
{
    Chat chat = Chat::fromJson(with(minimalChat(), "updated_at", 1700000000000));
    const DateTime message = DateTime::fromMillis(1700000060000, false);
    chat.lastMessageAt = message;
    EXPECT_EQ(chat.lastActivityAt(), message);
    const DateTime draft = DateTime::fromMillis(1700000120000, false);
    EXPECT_EQ(chat.copyWith(QStringLiteral("x"), draft).lastActivityAt(), draft);
    EXPECT_EQ(chat.copyWith(QStringLiteral("x"), DateTime::fromMillis(1700000030000, false)).lastActivityAt(), message);
    Chat other = chat;
    // lastMessageAt counts in equality even though toJson does not write it.
    other.lastMessageAt.reset();
    EXPECT_NE(other, chat);
}

// With no message and no draft, lastActivityAt is updatedAt. A draft wins only when strictly
// later: the same time, an earlier time, or the same instant in UTC all give updatedAt back.
TEST(Chat, DraftAndLastActivity)
{
    Chat chat = Chat::fromJson(with(minimalChat(), "updated_at", 1700000000000));
    const DateTime updated = chat.updatedAt;
    EXPECT_EQ(chat.lastActivityAt(), updated);

    const Chat sameTime = chat.copyWith(QStringLiteral("x"), updated);
    EXPECT_EQ(sameTime.lastActivityAt(), updated);
    const DateTime later = DateTime::fromMillis(1700000001000, false);
    const Chat withDraft = chat.copyWith(QStringLiteral("x"), later);
    EXPECT_EQ(withDraft.lastActivityAt(), later);
    EXPECT_EQ(chat.copyWith(QStringLiteral("x"), DateTime::fromMillis(1, false)).lastActivityAt(), updated);
    // The same instant as UTC is not later.
    EXPECT_EQ(chat.copyWith(QStringLiteral("x"), updated.toUtc()).lastActivityAt(), updated);

    struct Case {
        std::optional<QString> text;
        bool hasDraft;
    };
    // hasDraft needs a non-whitespace character. An absent, empty or whitespace-only text is no
    // draft, while text with surrounding whitespace is.
    const Case cases[] = {{std::nullopt, false},
                          {QString(), false},
                          {QStringLiteral("  \n\t \n"), false},
                          {QStringLiteral("a"), true},
                          {QStringLiteral("\n b \n"), true}};
    for (const auto &c : cases)
        EXPECT_EQ(chat.copyWith(c.text, later).hasDraft(), c.hasDraft) << c.text.value_or(QStringLiteral("<none>")).toStdString();

    // copyWith touches the draft only, the peer included.
    const Chat direct = Chat::fromJson(fullChat());
    const Chat drafted = direct.copyWith(QStringLiteral("x"), later);
    EXPECT_EQ(drafted.peer, direct.peer);
    // Passing nullopt for both clears the draft and gives back a chat equal to the undrafted one.
    EXPECT_EQ(drafted.copyWith(std::nullopt, std::nullopt), direct);
}

// The guest value holds role "guest", joining allowed and every other right off. An empty object
// reads to the same value and hash, so each missing key takes the guest default.
TEST(ChatActions, GuestDefaultsAndReading)
{
    const ChatActions &guest = ChatActions::guest();
    EXPECT_EQ(guest.role, QStringLiteral("guest"));
    EXPECT_FALSE(guest.canWrite);
    EXPECT_TRUE(guest.canJoin);
    EXPECT_FALSE(guest.isBanned);
    EXPECT_FALSE(guest.banReason || guest.banExpires || guest.userId);
    EXPECT_FALSE(guest.canDeleteMessages || guest.canPinMessages || guest.canManageRoles || guest.canManageTerritory
                 || guest.canCreateMapPoints || guest.canBlockUsers || guest.canRemoveUsers || guest.canManageBanned);
    EXPECT_EQ(ChatActions::fromJson(json::object()), guest);
    EXPECT_EQ(qHash(ChatActions::fromJson(json::object())), qHash(guest));

    // A key that is present overrides its default, here turning joining off.
    EXPECT_FALSE(ChatActions::fromJson({{"can_join", false}}).canJoin);

    const ChatActions banned = ChatActions::fromJson({{"role", "banned"},
                                                      {"is_banned", true},
                                                      {"ban_reason", "spam"},
                                                      {"ban_expires", "2030-01-01T00:00:00Z"},
                                                      {"user_id", 5},
                                                      {"can_manage_territory", true}});
    EXPECT_EQ(banned.role, QStringLiteral("banned"));
    EXPECT_TRUE(banned.isBanned);
    EXPECT_EQ(banned.banReason, QStringLiteral("spam"));
    EXPECT_EQ(banned.banExpires, QStringLiteral("2030-01-01T00:00:00Z"));
    EXPECT_EQ(banned.userId, 5);
    EXPECT_TRUE(banned.canManageTerritory);
    EXPECT_NE(banned, guest);

    // Built field by field, as the conversation screen does for a member who just joined.
    ChatActions member;
    member.role = QStringLiteral("member");
    member.canWrite = true;
    member.canJoin = false;
    EXPECT_EQ(member, ChatActions::fromJson({{"role", "member"}, {"can_write", true}, {"can_join", false}}));

    // Each key must have its expected kind; an array throws TypeError, and user_id must be an
    // integer, so 5.0 fails.
    for (const char *key : {"role", "can_write", "can_join", "ban_reason", "user_id", "can_manage_banned"})
        EXPECT_THROW(ChatActions::fromJson({{key, json::array()}}), TypeError) << key;
    EXPECT_THROW(ChatActions::fromJson({{"user_id", 5.0}}), TypeError);

    const ChatWithActions pair{Chat::fromJson(minimalChat()), guest};
    EXPECT_EQ(pair.actions, guest);
}

// A member's role defaults to "member" and each right defaults to false unless its key is true.
TEST(ChatMember, ReadsWritesAndIgnoresTheUserInEquality)
{
    const json source = {{"id", 1},
                         {"chat_id", 3},
                         {"user_id", 9},
                         {"joined_at", 1700000000000},
                         {"user", userJson(9)},
                         {"can_pin_messages", true},
                         {"can_manage_banned", true}};
    const ChatMember m = ChatMember::fromJson(source);
    EXPECT_EQ(m.role, QStringLiteral("member"));
    EXPECT_TRUE(m.user);
    EXPECT_TRUE(m.canPinMessages && m.canManageBanned);
    EXPECT_FALSE(m.canDeleteMessages || m.canManageRoles || m.canCreateMapPoints || m.canBlockUsers
                 || m.canRemoveUsers);

    // toJson writes only the five identity keys; the user and every right are left out.
    EXPECT_EQ(m.toJson(), (ordered_json{{"id", 1}, {"chat_id", 3}, {"user_id", 9}, {"role", "member"},
                                        {"joined_at", 1700000000000}}));

    // The nested user is ignored by equality and hash, but any right counts.
    ChatMember withoutUser = m;
    withoutUser.user.reset();
    EXPECT_EQ(withoutUser, m);
    EXPECT_EQ(qHash(withoutUser), qHash(m));
    ChatMember otherRights = m;
    otherRights.canBlockUsers = true;
    EXPECT_NE(otherRights, m);

    const ChatMember back = ChatMember::fromJson(m.toJson());
    EXPECT_EQ(back.joinedAt, m.joinedAt);
    // The round trip keeps joinedAt, but the user and the rights are lost, since toJson does not
    // write them.
    EXPECT_FALSE(back.user || back.canPinMessages);

    // A missing joined_at defaults to the current local time, while the three ids are required
    // integers.
    EXPECT_TRUE(isNow(ChatMember::fromJson(without(source, "joined_at")).joinedAt));
    for (const char *key : {"id", "chat_id", "user_id"}) {
        EXPECT_THROW(ChatMember::fromJson(without(source, key)), TypeError) << key;
        EXPECT_THROW(ChatMember::fromJson(with(source, key, 1.0)), TypeError) << key;
    }
    EXPECT_THROW(ChatMember::fromJson(with(source, "user", {{"id", 9}})), TypeError);
    EXPECT_THROW(ChatMember::fromJson(with(source, "role", 5)), TypeError);
}

// A square without level, chat_id or vertices gets level 1 and no chat id or vertices; toJson
// writes the last two as nulls.
TEST(ChatSquare, RoundTripAndMissingVertices)
{
    const json source = {{"id", 1},
                         {"latitude", 55.755},
                         {"longitude", 37.615},
                         {"created_at", 1000},
                         {"last_checkin", "2024-03-01T10:00:00Z"}};
    const ChatSquare s = ChatSquare::fromJson(source);
    EXPECT_EQ(s.level, 1);
    EXPECT_FALSE(s.chatId);
    EXPECT_FALSE(s.vertices);

    const json written = s.toJson();
    EXPECT_EQ(written, (json{{"id", 1},
                             {"latitude", 55.755},
                             {"longitude", 37.615},
                             {"level", 1},
                             {"chat_id", nullptr},
                             {"created_at", 1000},
                             {"last_checkin", 1709287200000},
                             {"vertices", nullptr}}));

    // Reading the written square back keeps vertices absent. last_checkin returns as a local date
    // from milliseconds, so it is copied from the original before the compare.
    ChatSquare back = ChatSquare::fromJson(written);
    EXPECT_FALSE(back.vertices);
    EXPECT_FALSE(back.lastCheckin->isUtc());
    back.lastCheckin = s.lastCheckin;
    EXPECT_EQ(back, s);
    EXPECT_EQ(qHash(back), qHash(s));

    // An empty vertex list is kept apart from none.
    ChatSquare empty = ChatSquare::fromJson(with(source, "vertices", json::array()));
    ASSERT_TRUE(empty.vertices);
    EXPECT_TRUE(empty.vertices->isEmpty());
    empty.lastCheckin = s.lastCheckin;
    EXPECT_NE(empty, s);
    EXPECT_EQ(empty.toJson()["vertices"], json::array());

    struct Case {
        const char *what;
        json object;
    };
    const Case typeErrors[] = {
        {"id as real", with(source, "id", 1.0)},
        {"latitude as text", with(source, "latitude", "55")},
        {"longitude missing", without(source, "longitude")},
        {"level as real", with(source, "level", 1.5)},
        {"chat_id as text", with(source, "chat_id", "3")},
        {"vertex coordinate as text", with(source, "vertices", json::array({{"55", 37}}))},
        {"vertices as object", with(source, "vertices", json::object())},
    };
    for (const auto &c : typeErrors)
        EXPECT_THROW(ChatSquare::fromJson(c.object), TypeError) << c.what;
}

TEST(ChatPeer, DefaultsAndFailures)
{
    // Only the id is required. Reputation defaults to 0 and every text field to absent, and any
    // present text field takes part in equality.
    const ChatPeer p = ChatPeer::fromJson({{"id", 4}});
    EXPECT_EQ(p.reputationScore, 0);
    EXPECT_FALSE(p.username || p.name || p.avatarEmoji || p.avatarColor || p.avatarUrl || p.bio);
    EXPECT_EQ(ChatPeer::fromJson({{"id", 4}}), p);
    EXPECT_NE(ChatPeer::fromJson({{"id", 4}, {"name", "Ann"}}), p);
    // A missing id or a non-text bio throws TypeError.
    EXPECT_THROW(ChatPeer::fromJson(json::object()), TypeError);
    EXPECT_THROW(ChatPeer::fromJson({{"id", 4}, {"bio", 1}}), TypeError);
}
