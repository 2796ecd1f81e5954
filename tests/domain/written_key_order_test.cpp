/*
 * Checks that every entity's toJson, and GeoPoint's toMap, writes its keys in one fixed order,
 * both in the ordered_json object it returns and in the text that object dumps to. Each case pairs
 * a written form with its expected key list. keysOf reads an object's keys in iteration order, and
 * keysOfText parses dumped text back so the order it sees is the order in the text. Chat and Point
 * get one child each, so their arrays hold an object whose own order is checked as well.
 */
#include "domain/entities/chat.h"
#include "domain/entities/chat_member.h"
#include "domain/entities/chat_square.h"
#include "domain/entities/checkin.h"
#include "domain/entities/geo_point.h"
#include "domain/entities/message.h"
#include "domain/entities/message_reaction.h"
#include "domain/entities/point.h"
#include "domain/entities/point_contact.h"
#include "domain/entities/user.h"
#include "domain/entities/wallet.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using namespace moxil;
using nlohmann::ordered_json;

namespace {

// items() on an ordered_json yields keys in insertion order, so the list returned is the order in
// which the writer inserted them.
std::vector<std::string> keysOf(const ordered_json &object)
{
    std::vector<std::string> keys;
    for (const auto &item : object.items())
        keys.push_back(item.key());
    return keys;
}

// The key order of the dumped text: what the backend and the cache actually receive.
std::vector<std::string> keysOfText(const std::string &text)
{
    // The text is parsed into ordered_json rather than json because plain nlohmann::json stores
    // objects in a sorted map and would hide the order the text was written in.
    return keysOf(ordered_json::parse(text));
}

// These lists are shared with the nested checks at the end, where the same orders must hold inside
// the enclosing Chat and Point.
const std::vector<std::string> squareKeys
    = {"id", "latitude", "longitude", "level", "chat_id", "created_at", "last_checkin", "vertices"};
const std::vector<std::string> messageKeys
    = {"id", "chat_id", "sender_id", "content", "type", "is_pinned", "sent_at", "expires_at"};
const std::vector<std::string> contactKeys = {"type", "value", "label"};

} // namespace

TEST(WrittenKeyOrder, EveryWrittenFormKeepsItsKeyOrder)
{
    // Default entities write empty arrays, so one default child goes into each array that the
    // nested checks read at index 0.
    Chat chat;
    chat.squares = {ChatSquare{}};
    chat.pinnedMessages = {Message{}};
    Point point;
    point.contacts = {PointContact{}};

    struct Case {
        const char *entity;
        ordered_json written;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"Chat", chat.toJson(),
            {"id", "name", "description", "icon", "color", "level", "type", "owner_id", "username", "address",
                "unread_count", "last_message", "squares", "polygon", "holes", "member_count", "pinned_messages",
                "created_at", "updated_at", "allow_points", "allow_messages", "point_creation_fee", "background",
                "notifications_enabled", "autoban_enabled", "message_ttl_days"}},
        {"ChatMember", ChatMember{}.toJson(), {"id", "chat_id", "user_id", "role", "joined_at"}},
        {"ChatSquare", ChatSquare{}.toJson(), squareKeys},
        {"Message", Message{}.toJson(), messageKeys},
        {"MessageReaction", MessageReaction{}.toJson(), {"message_id", "user_id", "emoji", "created_at"}},
        {"Point", point.toJson(),
            {"id", "name", "description", "category", "image_url", "latitude", "longitude", "chat_id", "owner_id",
                "username", "rating", "checkin_count", "contacts", "created_at", "expires_at", "emoji", "color",
                "phone", "website", "working_hours", "auto_renew", "monthly_cost", "placed_at", "status", "tags"}},
        {"PointContact", PointContact{}.toJson(), contactKeys},
        {"Checkin", Checkin{}.toJson(),
            {"id", "userId", "chatId", "pointId", "latitude", "longitude", "timestamp", "rating"}},
        {"User", User{}.toJson(),
            {"id", "email", "name", "avatar_url", "avatar_emoji", "avatar_color", "bio", "status", "username",
                "reputation_score", "trust_level", "badges", "is_verified", "is_local", "email_verified",
                "last_violation", "created_at", "updated_at", "language"}},
        {"Wallet", Wallet{}.toJson(), {"user_id", "balance", "updated_at"}},
        {"GeoPoint.toMap", GeoPoint{55.75, 37.61}.toMap(), {"latitude", "longitude"}},
        {"GeoPoint.toJson", GeoPoint{55.75, 37.61}.toJson(), {"latitude", "longitude"}},
    };
    // All cases share one loop, so each expectation streams the entity name to say which form
    // failed.
    for (const Case &c : cases) {
        EXPECT_EQ(keysOf(c.written), c.keys) << c.entity;
        EXPECT_EQ(keysOfText(c.written.dump()), c.keys) << c.entity;
    }

    // Nested entities keep their own order inside the enclosing form.
    const ordered_json writtenChat = chat.toJson();
    // Index 0 depends on the single child put into squares, pinned_messages and contacts at the
    // top of the test.
    EXPECT_EQ(keysOfText(writtenChat["squares"][0].dump()), squareKeys);
    EXPECT_EQ(keysOfText(writtenChat["pinned_messages"][0].dump()), messageKeys);
    EXPECT_EQ(keysOfText(point.toJson()["contacts"][0].dump()), contactKeys);
}
