/*
 * Tests how Message and its parts are read from and written to JSON. Message::fromJson reads ids,
 * type, times, an optional nested sender, a reaction list and raw metadata. It accepts several
 * JSON forms for ids and times and throws TypeError, ConversionError, FormatError or RangeError
 * for the rest. toJson writes back only eight flat keys, so a round trip keeps times only to the
 * millisecond and drops the sender, reactions and metadata. copyWith replaces only the fields it
 * is given, and equality and qHash take every field, status included, into account.
 */
#include "core/utils/errors.h"
#include "domain/entities/message.h"

#include <gtest/gtest.h>

#include <functional>

using namespace moxil;
using nlohmann::json;

namespace {

// The smallest body fromJson accepts: both ids given as text and sent_at given as epoch
// milliseconds.
json minimalMessage()
{
    return {{"id", "m1"}, {"chat_id", "7"}, {"content", "hi"}, {"sent_at", 1709287200000}};
}

// Fills every readable field and mixes value forms: numeric ids, a text sender id, an ISO time
// with microseconds, and two reactions whose ids and times come once as numbers and once as text.
json fullMessage()
{
    return {{"id", 42},
            {"chat_id", 7},
            {"sender_id", "5"},
            {"content", "Встречаемся у фонтана 🌊"},
            {"type", "image"},
            {"is_pinned", true},
            {"sent_at", "2024-03-01T10:00:00.123456Z"},
            {"expires_at", 1709290800000},
            {"sender",
             {{"id", 5},
              {"name", "Anna"},
              {"username", "anna"},
              {"avatar_emoji", "🦊"},
              {"avatar_color", "#FF8800"},
              {"reputation_score", 120},
              {"trust_level", 4},
              {"is_verified", true}}},
            {"reactions",
             {{{"message_id", 42}, {"user_id", 9}, {"emoji", "👍"}, {"created_at", 1709287300000}},
              {{"message_id", "42"}, {"user_id", "11"}, {"emoji", "🔥"}, {"created_at", "2024-03-01T10:05:00Z"}}}},
            {"metadata", "{\"event\":\"checkin\"}"}};
}

} // namespace

TEST(MessageEntity, IdsAreReadLeniently)
{
    struct Case {
        json senderId; // null stands for a missing key
        std::int64_t expected;
    };
    // sender_id is read leniently: numeric text is parsed, true and false become 1 and 0, 2.9 is
    // cut to 2, and an array gives 0, as an absent key does. Only non-numeric text throws, as
    // RejectsBadInput shows.
    const Case cases[] = {{"5", 5}, {5, 5}, {true, 1}, {false, 0}, {2.9, 2}, {nullptr, 0}, {json::array(), 0}};
    for (const Case &c : cases) {
        json j = minimalMessage();
        j["id"] = 42;
        j["chat_id"] = 7;
        if (!c.senderId.is_null())
            j["sender_id"] = c.senderId;
        const Message m = Message::fromJson(j);
        // Numeric message and chat ids are stored as their decimal text.
        EXPECT_EQ(m.id, QStringLiteral("42"));
        EXPECT_EQ(m.chatId, QStringLiteral("7"));
        EXPECT_EQ(m.senderId, c.expected) << j.dump();
    }
}

TEST(MessageEntity, TypeNamesAndFallback)
{
    struct Case {
        json type;
        MessageType expected;
        const char *written;
    };
    // Type names match exactly and are case-sensitive. An unknown, upper-case, empty or null type
    // falls back to text, and toJson then writes "text" rather than the name that was read.
    const Case cases[] = {{"text", MessageType::text, "text"},    {"image", MessageType::image, "image"},
                          {"video", MessageType::video, "video"}, {"system", MessageType::system, "system"},
                          {"sticker", MessageType::text, "text"}, {"IMAGE", MessageType::text, "text"},
                          {nullptr, MessageType::text, "text"},   {"", MessageType::text, "text"}};
    for (const Case &c : cases) {
        json j = minimalMessage();
        j["type"] = c.type;
        const Message m = Message::fromJson(j);
        EXPECT_EQ(m.type, c.expected) << c.type.dump();
        EXPECT_EQ(m.toJson()["type"], c.written) << c.type.dump();
    }
    for (MessageStatus status : {MessageStatus::sending, MessageStatus::sent, MessageStatus::failed})
        EXPECT_EQ(messageStatusFromName(messageStatusName(status)), status);
    // An unknown status name gives an empty result, not a default status.
    EXPECT_FALSE(messageStatusFromName(u"lost"));
}

TEST(MessageEntity, FullObject)
{
    const Message m = Message::fromJson(fullMessage());
    EXPECT_EQ(m.senderId, 5);
    EXPECT_EQ(m.content, QStringLiteral("Встречаемся у фонтана 🌊"));
    EXPECT_EQ(m.type, MessageType::image);
    EXPECT_TRUE(m.isPinned);
    // The ISO sent_at keeps all six fraction digits. The value read here carries the non-UTC flag
    // even though the text ends in Z, and it stands for the same instant.
    EXPECT_EQ(m.sentAt, DateTime::fromMicros(1709287200123456LL, false));
    EXPECT_EQ(m.expiresAt, DateTime::fromMillis(1709290800000, false));
    ASSERT_TRUE(m.sender);
    EXPECT_EQ(m.sender->id, 5);
    EXPECT_EQ(m.sender->name, QStringLiteral("Anna"));
    EXPECT_EQ(m.sender->avatarEmoji, QStringLiteral("🦊"));
    // A sender without avatar_url gets an empty avatarUrl, and isLocal stays false for a sender
    // read from JSON.
    EXPECT_FALSE(m.sender->avatarUrl);
    EXPECT_EQ(m.sender->reputationScore, 120);
    EXPECT_EQ(m.sender->trustLevel, 4);
    EXPECT_TRUE(m.sender->isVerified);
    EXPECT_FALSE(m.sender->isLocal);
    ASSERT_EQ(m.reactions.size(), 2);
    EXPECT_EQ(m.reactions[0].messageId, QStringLiteral("42"));
    EXPECT_EQ(m.reactions[0].userId, QStringLiteral("9"));
    EXPECT_EQ(m.reactions[1].emoji, QStringLiteral("🔥"));
    // The text time becomes 1709287500000 ms, which is 300 seconds after sent_at's whole second.
    EXPECT_EQ(m.reactions[1].createdAt, DateTime::fromMillis(1709287500000, false));
    EXPECT_EQ(m.metadata, QStringLiteral("{\"event\":\"checkin\"}"));
    // status is not taken from the body; a message read from JSON starts as sent.
    EXPECT_EQ(m.status, MessageStatus::sent);

    const Message minimal = Message::fromJson(minimalMessage());
    // The optional parts stay empty when their keys are absent.
    EXPECT_FALSE(minimal.isPinned || minimal.expiresAt || minimal.sender || minimal.metadata);
    EXPECT_TRUE(minimal.reactions.isEmpty());
}

TEST(MessageEntity, UnknownKeysAnywhereAreIgnored)
{
    // Keys before, between and after the known ones, some sharing their prefixes.
    json j = fullMessage();
    // Reading with the extra keys must give a message equal to one read without them. So unknown
    // keys neither throw nor change a field, whether at top level, in the sender or in a reaction.
    for (const char *key : {"a", "chat", "chat_id_old", "i", "id2", "reply_to", "sender_", "sender_ids", "sent",
                            "type_", "zz", "~"})
        j[key] = "extra";
    j["sender"]["avatar"] = 1;
    j["sender"]["zzz"] = 1;
    j["reactions"][0]["emoji_skin"] = 1;
    EXPECT_EQ(Message::fromJson(j), Message::fromJson(fullMessage()));
    // Keys may come in any order, and without sender_id the sender id is 0.
    EXPECT_EQ(Message::fromJson(json::object({{"sent_at", 1}, {"id", 1}, {"chat_id", 2}, {"content", ""}})).senderId, 0);
}

TEST(MessageEntity, SenderDefaults)
{
    // A null reputation_score reads like an absent one, as 100. The trust level defaults to 3, and
    // both flags default to false.
    const MessageSender sender = MessageSender::fromJson({{"id", "9"}, {"reputation_score", nullptr}});
    EXPECT_EQ(sender.id, 9);
    EXPECT_EQ(sender.reputationScore, 100);
    EXPECT_EQ(sender.trustLevel, 3);
    EXPECT_FALSE(sender.isVerified || sender.isLocal);
    EXPECT_EQ(MessageSender::fromJson(json::object()).id, 0);
    // reputation_score must be a JSON integer: 5.0 throws TypeError even though its value is
    // whole.
    EXPECT_THROW(MessageSender::fromJson({{"id", 1}, {"reputation_score", 5.0}}), TypeError);
    // A text id must be numeric, so "x" throws FormatError.
    EXPECT_THROW(MessageSender::fromJson({{"id", "x"}}), FormatError);
}

TEST(MessageEntity, WritesEightKeys)
{
    // toJson writes ids as text, sender_id as a number and times as epoch milliseconds. The
    // sender, reactions, metadata and status are not written.
    const json j = Message::fromJson(fullMessage()).toJson();
    const json expected = {{"id", "42"},          {"chat_id", "7"},
                           {"sender_id", 5},      {"content", "Встречаемся у фонтана 🌊"},
                           {"type", "image"},     {"is_pinned", true},
                           {"sent_at", 1709287200123LL}, {"expires_at", 1709290800000LL}};
    EXPECT_EQ(j, expected);
    // An absent expiry is still written, as null.
    EXPECT_TRUE(Message::fromJson(minimalMessage()).toJson()["expires_at"].is_null());
}

TEST(MessageEntity, RoundTripCutsToMillisecondsAndDropsUnwrittenParts)
{
    const Message original = Message::fromJson(fullMessage());
    // Dumping and reparsing passes through text, so the check also covers how the written values
    // serialise.
    const Message back = Message::fromJson(json::parse(original.toJson().dump()));
    // The expected value is the original with sentAt cut to milliseconds, keeping its non-UTC
    // flag, and with the three parts that toJson never writes cleared.
    Message expected = original;
    expected.sentAt = DateTime::fromMillis(original.sentAt.toMillis(), false);
    expected.sender.reset();
    expected.reactions.clear();
    expected.metadata.reset();
    EXPECT_EQ(back, expected);
    EXPECT_EQ(qHash(back), qHash(expected));
}

TEST(MessageEntity, RejectsBadInput)
{
    struct Case {
        const char *key;
        json value; // a discarded value removes the key
        enum { type, conversion, format, range } error;
    };
    // Absent or null ids, and an absent or fractional sent_at, give ConversionError; so does a
    // boolean expires_at. Text that is not a number or a date gives FormatError. The wrong JSON
    // type for content, type, is_pinned, sender, reactions or metadata gives TypeError. Numbers
    // too large for a signed 64-bit value give RangeError.
    const Case cases[] = {
        {"sender_id", json(18446744073709551615ULL), Case::range}, // no wrap-around to -1
        {"sent_at", json(18446744073709551615ULL), Case::range},
        {"id", json(json::value_t::discarded), Case::conversion},
        {"id", nullptr, Case::conversion},
        {"chat_id", nullptr, Case::conversion},
        {"sender_id", "abc", Case::format},
        {"content", json(json::value_t::discarded), Case::type},
        {"content", 5, Case::type},
        {"type", 3, Case::type},
        {"is_pinned", "true", Case::type},
        {"sent_at", json(json::value_t::discarded), Case::conversion},
        {"sent_at", 1.5, Case::conversion},
        {"sent_at", "not a date", Case::format},
        {"expires_at", true, Case::conversion},
        {"sender", "anna", Case::type},
        {"sender", json{{"id", 1}, {"name", 5}}, Case::type},
        {"reactions", json::object(), Case::type},
        {"reactions", json::array({1}), Case::type},
        {"reactions", json::array({{{"message_id", 1}, {"emoji", "👍"}, {"created_at", nullptr}}}), Case::conversion},
        {"metadata", json{{"event", "checkin"}}, Case::type},
    };
    for (const Case &c : cases) {
        json j = minimalMessage();
        if (c.value.is_discarded())
            j.erase(c.key);
        else
            j[c.key] = c.value;
        // SCOPED_TRACE attaches the body to any failure inside the switch below.
        SCOPED_TRACE(j.dump());
        switch (c.error) {
        case Case::type: EXPECT_THROW(Message::fromJson(j), TypeError); break;
        case Case::conversion: EXPECT_THROW(Message::fromJson(j), ConversionError); break;
        case Case::format: EXPECT_THROW(Message::fromJson(j), FormatError); break;
        case Case::range: EXPECT_THROW(Message::fromJson(j), RangeError); break;
        }
    }
    json noId = minimalMessage();
    noId.erase("id");
    try {
        Message::fromJson(noId);
        FAIL() << "a message without id was read";
    } catch (const ConversionError &e) {
        // The exception text is checked as well as its type.
        EXPECT_EQ(e.message(), QStringLiteral("CastToString failure"));
    }
    json noTime = minimalMessage();
    noTime.erase("sent_at");
    try {
        Message::fromJson(noTime);
        FAIL() << "a message without sent_at was read";
    } catch (const ConversionError &e) {
        // The sent_at failure text ends with the offending value, here null.
        EXPECT_EQ(e.message(), QStringLiteral("CastToDateTime failure null"));
    }
}

TEST(MessageEntity, CopyWithChangesOnlyGivenFields)
{
    const Message m = Message::fromJson(fullMessage());
    // copyWith takes a struct of optional fields and applies only those that are set; setting
    // status back gives a message equal to the original.
    const Message failed = m.copyWith({.status = MessageStatus::failed});
    EXPECT_EQ(failed.status, MessageStatus::failed);
    EXPECT_NE(failed, m); // status takes part in equality
    EXPECT_EQ(failed.copyWith({.status = MessageStatus::sent}), m);

    const MessageSender server = MessageSender::fromJson({{"id", 99}});
    const DateTime when = DateTime::fromMillis(1, true);
    // C++ designated initialisers must follow the declaration order of the argument struct, so the
    // fields here keep that order.
    const Message sent = m.copyWith({.content = QStringLiteral("edited"),
                                     .id = QStringLiteral("srv-1"),
                                     .isPinned = false,
                                     .reactions = QList<MessageReaction>{},
                                     .sender = server,
                                     .sentAt = when,
                                     .status = MessageStatus::sending});
    EXPECT_EQ(sent.content, QStringLiteral("edited"));
    EXPECT_EQ(sent.id, QStringLiteral("srv-1"));
    EXPECT_FALSE(sent.isPinned);
    EXPECT_TRUE(sent.reactions.isEmpty());
    EXPECT_EQ(sent.sender, server);
    EXPECT_EQ(sent.sentAt, when);
    EXPECT_EQ(sent.status, MessageStatus::sending);
    // The fields a copy never changes.
    EXPECT_EQ(sent.chatId, m.chatId);
    EXPECT_EQ(sent.senderId, m.senderId);
    EXPECT_EQ(sent.type, m.type);
    EXPECT_EQ(sent.expiresAt, m.expiresAt);
    EXPECT_EQ(sent.metadata, m.metadata);
}

TEST(MessageEntity, EqualityAndHashCoverEveryField)
{
    const Message base = Message::fromJson(fullMessage());
    // Each change alters exactly one field, and the index printed on failure counts them from 0.
    // toUtc changes only sentAt's UTC flag, so that flag takes part. Swapping the reactions shows
    // their order counts. Changing sender->isLocal shows the nested sender is compared in depth.
    const std::function<void(Message &)> changes[] = {
        [](Message &m) { m.id = QStringLiteral("43"); },
        [](Message &m) { m.chatId = QStringLiteral("8"); },
        [](Message &m) { m.senderId += 1; },
        [](Message &m) { m.content.clear(); },
        [](Message &m) { m.type = MessageType::video; },
        [](Message &m) { m.isPinned = false; },
        [](Message &m) { m.sentAt = m.sentAt.toUtc(); },
        [](Message &m) { m.expiresAt.reset(); },
        [](Message &m) { m.sender->isLocal = true; },
        [](Message &m) { m.reactions.swapItemsAt(0, 1); },
        [](Message &m) { m.metadata.reset(); },
        [](Message &m) { m.status = MessageStatus::sending; },
    };
    EXPECT_EQ(Message::fromJson(fullMessage()), base);
    EXPECT_EQ(qHash(Message::fromJson(fullMessage())), qHash(base));
    int index = 0;
    for (const auto &change : changes) {
        Message changed = base;
        change(changed);
        EXPECT_NE(changed, base) << "field " << index;
        // The hash must change as well, so every field feeds qHash, not only equality.
        EXPECT_NE(qHash(changed), qHash(base)) << "field " << index;
        ++index;
    }
}

TEST(MessageReactionEntity, ReadsAndWrites)
{
    struct Case {
        json userId; // discarded: key missing
        const char *expected;
    };
    // user_id is kept as text: a number becomes its decimal text, and null and an absent key both
    // become the literal text "null".
    const Case cases[] = {{12, "12"}, {"u-12", "u-12"}, {nullptr, "null"}, {json(json::value_t::discarded), "null"}};
    for (const Case &c : cases) {
        json j = {{"message_id", 42}, {"emoji", "❤️"}, {"created_at", 1500}};
        if (!c.userId.is_discarded())
            j["user_id"] = c.userId;
        EXPECT_EQ(MessageReaction::fromJson(j).userId, QString::fromUtf8(c.expected)) << j.dump();
    }
    const MessageReaction r = MessageReaction::fromJson(
        {{"message_id", 42}, {"user_id", 12}, {"emoji", "❤️"}, {"created_at", "2024-03-01T10:00:00.5Z"}});
    const json written = r.toJson();
    // The half-second time is written as 1709287200500 ms and the ids as text, and reading that
    // output back gives an equal reaction.
    EXPECT_EQ(written,
              json({{"message_id", "42"}, {"user_id", "12"}, {"emoji", "❤️"}, {"created_at", 1709287200500LL}}));
    EXPECT_EQ(MessageReaction::fromJson(written), r);

    // A null message_id and a fractional created_at give ConversionError, while a numeric emoji
    // gives TypeError.
    EXPECT_THROW(MessageReaction::fromJson({{"message_id", nullptr}, {"emoji", "x"}, {"created_at", 1}}),
                 ConversionError);
    EXPECT_THROW(MessageReaction::fromJson({{"message_id", 1}, {"emoji", 5}, {"created_at", 1}}), TypeError);
    EXPECT_THROW(MessageReaction::fromJson({{"message_id", 1}, {"emoji", "x"}, {"created_at", 1.5}}),
                 ConversionError);
}
