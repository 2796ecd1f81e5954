// Socket events applied to the cache, and the rules for new messages: previews, unread counts, chats
// fetched on first sight.

#include "sync_test_support.h"

namespace moxil::test {
namespace {

using nlohmann::json;

// Fixture whose SetUp connects the service to the fake socket without initialize(), so each pushed
// event reaches the handlers straight away. Its helpers reseed the cache and read single point
// columns.
class SyncServiceEventsTest : public SyncTest {
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        service->_subscribeToSocket();
    }

    // Empties the cache and writes a known state before each case: chats 7 and 8, messages m1 and
    // "42" in chat 7 and m3 in chat 8, point 5 favourited with count 2, and balance 10. The "42"
    // id lets a numeric 42 in an event be matched against a text id.
    void seed()
    {
        wait(db->clearAll());
        wait(db->upsertChats({Chat::fromJson(chatJson(7)), Chat::fromJson(chatJson(8))}));
        wait(db->insertMessages({Message::fromJson(messageJson("m1", "7")), Message::fromJson(messageJson("42", "7")),
                                 Message::fromJson(messageJson("m3", "8"))}));
        wait(db->upsertPoint(Point::fromJson(with(with(pointJson(5), "is_favorited", true), "favorites_count", 2))));
        wait(db->updateBalance(10));
    }

    QString pointField(const char *column, std::int64_t id)
    {
        return column_(QStringLiteral("SELECT %1 FROM points WHERE id = ?").arg(QLatin1String(column)), id);
    }
    QString column_(const QString &sql, std::int64_t id)
    {
        return SyncTest::column(sql, {QVariant::fromValue(id)}).value(0, QStringLiteral("<none>"));
    }
};

// Every case starts from seed(), pushes one event, flushes queued cache writes and polls its
// predicate. Any line with the [SyncService] prefix fails the case, so a handler that errors while
// still leaving the cache right shows up.
TEST_F(SyncServiceEventsTest, EachEventTypeChangesTheCacheAsItShould)
{
    // The two refreshes answer in different envelopes, "data" for chat 7 and "chat" for chat 8, so
    // both shapes must be read for the Renamed and Info cases to pass.
    backend->reply("GET", QStringLiteral("/chats/7"), 200, json{{"data", with(chatJson(7), "name", "Renamed")}});
    backend->reply("GET", QStringLiteral("/chats/8"), 200, json{{"chat", with(chatJson(8), "name", "Info")}});
    const QString m1 = QStringLiteral("m1");
    const QString seven = QStringLiteral("7");
    const QString eight = QStringLiteral("8");

    // Beyond the id rules, balance_update accepts a real or a numeric text but leaves 10 for
    // "many". point_favorite_added without favorites_count stores 0. user_banned, and an encrypted
    // message with a non-numeric chat id, leave the cache alone.
    struct Case {
        const char *name;
        const char *type;
        json data;
        std::function<bool()> holds;
    };
    // Ids are read leniently: a numeric 42 deletes message "42", and chat ids come as 7, "7" or
    // 8.0. An empty message_id does not fall back to id, so nothing is deleted there. An update
    // without readable message fields leaves the content as seeded. chat_deleted keeps the chat's
    // messages (two remain), while chat_cleared empties only its own chat.
    const std::vector<Case> cases = {
        {"new message", "new_message", with(messageJson("n1", "7"), "content", "fresh"),
         [&] {
             const auto chat = cachedChat(7);
             // The pushed content becomes the chat's preview, and the message raises the unread
             // count to 1.
             return cachedMessage(seven, QStringLiteral("n1")) && chat->lastMessage == QStringLiteral("fresh")
                 && chat->unreadCount == 1;
         }},
        {"delete by message_id", "delete_message", {{"message_id", "m1"}},
         [&] { return messageIds(seven) == QStringList{QStringLiteral("42")}; }},
        {"delete by a numeric id", "delete_message", {{"id", 42}},
         [&] { return messageIds(seven) == QStringList{m1}; }},
        {"delete with an empty id", "delete_message", {{"message_id", ""}, {"id", "m1"}},
         [&] { return messageIds(seven) == (QStringList{QStringLiteral("42"), m1}); }},
        {"update", "update_message", with(messageJson("m1", "7"), "content", "edited"),
         [&] { return cachedMessage(seven, m1)->content == QStringLiteral("edited"); }},
        {"pin", "message_pinned", with(messageJson("m1", "7"), "is_pinned", true),
         [&] { return cachedMessage(seven, m1)->isPinned; }},
        {"an update that does not read", "update_message", {{"id", "m1"}},
         [&] { return cachedMessage(seven, m1)->content == QStringLiteral("hi m1"); }},
        {"reaction", "message_reaction", {{"message_id", "m1"}, {"chat_id", 7}, {"emoji", "👍"}},
         [&] {
             // The reaction is recorded only as a tick under reaction_tick_<chat id>; an empty
             // message_id writes no tick at all.
             const auto tick = meta(QStringLiteral("reaction_tick_7"));
             // A local time, the message itself untouched.
             return tick && DateTime::parseIso(*tick) && !tick->endsWith(QLatin1Char('Z'))
                 && cachedMessage(seven, m1)->reactions.isEmpty();
         }},
        {"reaction without a message id", "message_reaction", {{"message_id", ""}, {"chat_id", 7}},
         [&] { return !meta(QStringLiteral("reaction_tick_7")); }},
        {"chat created", "chat_created", chatJson(9), [&] { return cachedChat(9).has_value(); }},
        {"chat updated", "chat_updated", {{"chat_id", 7}},
         [&] { return cachedChat(7)->name == QStringLiteral("Renamed"); }},
        {"chat info updated", "chat_info_updated", {{"id", "8"}},
         [&] { return cachedChat(8)->name == QStringLiteral("Info"); }},
        {"chat deleted by a text id", "chat_deleted", {{"chat_id", "7"}},
         [&] { return !cachedChat(7) && cachedChat(8) && messageIds(seven).size() == 2; }},
        {"chat deleted by a real id", "chat_deleted", {{"id", 8.0}}, [&] { return !cachedChat(8) && cachedChat(7); }},
        {"chat cleared", "chat_cleared", {{"chat_id", 7}},
         [&] { return messageIds(seven).isEmpty() && messageIds(eight).size() == 1 && cachedChat(7); }},
        {"balance as a real", "balance_update", {{"balance", 12.0}}, [&] { return wait(db->getBalance()) == 12; }},
        {"balance as text", "balance_update", {{"balance", "13"}}, [&] { return wait(db->getBalance()) == 13; }},
        {"balance that is no number", "balance_update", {{"balance", "many"}},
         [&] { return wait(db->getBalance()) == 10; }},
        {"point created", "point_created", pointJson(6), [&] { return pointField("name", 6) == QStringLiteral("Point 6"); }},
        {"point updated", "point_updated", with(pointJson(5), "name", "Moved"),
         [&] { return pointField("name", 5) == QStringLiteral("Moved"); }},
        {"point deleted", "point_deleted", {{"point_id", "5"}}, [&] { return pointField("name", 5) == QStringLiteral("<none>"); }},
        {"point deleted by id", "point_deleted", {{"id", 5}}, [&] { return pointField("name", 5) == QStringLiteral("<none>"); }},
        {"favourite removed", "point_favorite_removed", {{"id", 5}, {"favorites_count", 1}},
         [&] { return pointField("is_favorited", 5) == QStringLiteral("0") && pointField("favorites_count", 5) == QStringLiteral("1"); }},
        {"favourite added without a count", "point_favorite_added", {{"point_id", 5}},
         [&] { return pointField("is_favorited", 5) == QStringLiteral("1") && pointField("favorites_count", 5) == QStringLiteral("0"); }},
        {"encrypted message for no readable chat", "new_encrypted_message", {{"chat_id", "abc"}},
         [&] { return messageIds(seven).size() == 2; }},
        {"a type for other listeners", "user_banned", {{"chat_id", 7}, {"user_id", 2}},
         [&] { return cachedChat(7) && messageIds(seven).size() == 2; }},
    };
    // Reseeding for every case keeps the cases independent, and a fresh LogCapture counts only
    // this case's lines.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        seed();
        LogCapture log;
        push(c.type, c.data);
        // Cache-only handlers queued their write at once; the read below runs after it.
        drainCache();
        // The 3000 limit leaves time for handlers that first fetch a chat from the backend, such
        // as chat_updated.
        EXPECT_TRUE(eventually(c.holds, 3000));
        EXPECT_TRUE(log.linesStartingWith(QStringLiteral("[SyncService]")).isEmpty()) << log.lines().join('\n').toStdString();
    }
}

// Null data and a missing type are dropped without a line. An array as data for a handled type
// logs one error naming the JSON type. An array for user_banned logs nothing, as that type is left
// to other listeners. The balance staying at 10 shows none of them was applied.
TEST_F(SyncServiceEventsTest, EventsOfTheWrongShapeAreIgnoredOrLogged)
{
    seed();
    LogCapture log;
    push("balance_update", nullptr);                             // no data: ignored silently
    // Emitted on the socket directly, so the envelope carries data but no type field.
    emit socket->events(json{{"data", {{"balance", 1}}}});       // no type: ignored silently
    push("balance_update", json::array({1, 2}));                  // a list for a handled type: one line
    push("user_banned", json::array());                           // a list for a type of other listeners
    drainCache();
    EXPECT_EQ(wait(db->getBalance()), 10);
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("[SyncService] ")),
              QStringList{QStringLiteral("[SyncService] Error handling event \"balance_update\": data is not an object (array)")});
}

// Each failing handler writes exactly one line with its own prefix and leaves the seeded point and
// chat as they were. The failures are a chat_created id that is no number, a 404 for chat 77 given
// as a number or as text, and a point_updated with only an id.
TEST_F(SyncServiceEventsTest, HandlerFailuresWriteTheirLines)
{
    backend->reply("GET", QStringLiteral("/chats/77"), 404, json{{"error", "Not found"}});
    struct Case {
        const char *type;
        json data;
        QString line;
    };
    const Case cases[] = {
        {"chat_created", {{"id", "x"}}, QStringLiteral("[SyncService] Failed to handle chat_created: ")},
        {"chat_updated", {{"chat_id", 77}}, QStringLiteral("[SyncService] Failed to refresh chat 77: ")},
        {"chat_info_updated", {{"chat_id", "77"}}, QStringLiteral("[SyncService] Failed to refresh chat info for 77: ")},
        {"point_updated", {{"id", 5}}, QStringLiteral("[SyncService] Failed to upsert point: ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        seed();
        LogCapture log;
        push(c.type, c.data);
        EXPECT_TRUE(eventually([&] { return !log.linesStartingWith(c.line).isEmpty(); }, 3000))
            << log.lines().join('\n').toStdString();
        // Exactly one [SyncService] line per failure, so no second message or retry line may
        // follow it.
        EXPECT_EQ(log.linesStartingWith(QStringLiteral("[SyncService]")).size(), 1);
        EXPECT_EQ(pointField("name", 5), QStringLiteral("Point 5"));
        EXPECT_EQ(cachedChat(7)->name, QStringLiteral("Chat 7"));
    }
}

// initialize(5) makes user 5 the current user, so a sender_id of 5 or "5" counts as one's own and
// adds no unread. Waiting for the cursor lets that first synchronisation's writes land before
// seed() empties the cache.
TEST_F(SyncServiceEventsTest, PreviewAndUnreadRules)
{
    backend->reply("GET", QStringLiteral("/sync"), 200, json{{"sync_at", "2030-01-01T00:00:00.000Z"}});
    wait(service->initialize(5));
    ASSERT_TRUE(eventually([&] { return wait(db->getSyncMeta()).has_value(); }));

    // Exactly at the limit, so it is kept without U+2026. The 150-unit system text below shows
    // that system messages are not cut.
    const QString hundred(100, QLatin1Char('a'));
    const QString longSystem(150, QLatin1Char('s'));
    // An emoji whose halves would fall on both sides of the cut.
    const QString emojiAtCut = QString(99, QLatin1Char('e')) + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("tail");
    struct Case {
        const char *name;
        json message;
        bool chatOpen;
        QString preview;
        std::int64_t unreadDelta;
    };
    // Images and videos get a fixed label in place of their content. The emoji case keeps only 99
    // units, because the pair would straddle the cut.
    const Case cases[] = {
        {"another user's text", with(messageJson("a", "7"), "sender_id", 2), false, QStringLiteral("hi a"), 1},
        {"own message", with(messageJson("b", "7"), "sender_id", 5), false, QStringLiteral("hi b"), 0},
        {"own message as text id", with(messageJson("c", "7"), "sender_id", "5"), false, QStringLiteral("hi c"), 0},
        {"in the open chat", with(messageJson("d", "7"), "sender_id", 2), true, QStringLiteral("hi d"), 0},
        {"100 characters", with(messageJson("e", "7"), "content", hundred.toStdString()), false, hundred, 1},
        {"101 characters", with(messageJson("f", "7"), "content", (hundred + QStringLiteral("b")).toStdString()),
         false, hundred + QChar(0x2026), 1},
        {"emoji at the cut", with(messageJson("g", "7"), "content", emojiAtCut.toStdString()), false,
         QString(99, QLatin1Char('e')) + QChar(0x2026), 1},
        {"image", with(messageJson("h", "7"), "type", "image"), false, QString::fromUtf8("\xF0\x9F\x93\xB7 Photo"), 1},
        {"video", with(messageJson("i", "7"), "type", "video"), false, QString::fromUtf8("\xF0\x9F\x8E\xA5 Video"), 1},
        {"system", with(with(messageJson("j", "7"), "type", "system"), "content", longSystem.toStdString()), false,
         longSystem, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        seed();
        // markChatRead makes chat 7 the open chat, where new messages add no unread.
        // markChatInactive at the end of the loop closes it again, so the next case starts with it
        // closed.
        if (c.chatOpen)
            wait(service->markChatRead(QStringLiteral("7")));
        push("new_message", c.message);
        const QString id = QString::fromStdString(c.message.at("id").get<std::string>());
        // The handler writes asynchronously, so wait for the preview first; the unread count is
        // read once that write is seen.
        ASSERT_TRUE(eventually([&] { return cachedChat(7)->lastMessage == c.preview; }, 3000));
        EXPECT_EQ(cachedChat(7)->unreadCount, c.unreadDelta);
        EXPECT_TRUE(cachedMessage(QStringLiteral("7"), id));
        service->markChatInactive(QStringLiteral("7"));
    }

    // Two unread ones, then the chat is opened: 0; it closes and the count grows again.
    seed();
    push("new_message", with(messageJson("x1", "7"), "sender_id", 2));
    push("new_message", with(messageJson("x2", "7"), "sender_id", 2));
    ASSERT_TRUE(eventually([&] { return cachedChat(7)->unreadCount == 2; }));
    // The count is already 0 when markChatRead's future completes, so no polling is needed.
    wait(service->markChatRead(QStringLiteral("7")));
    EXPECT_EQ(cachedChat(7)->unreadCount, 0);
    service->markChatInactive(QStringLiteral("7"));
    push("new_message", with(messageJson("x3", "7"), "sender_id", 2));
    // Once the chat is inactive again, counting restarts from 0, so one message gives 1.
    EXPECT_TRUE(eventually([&] { return cachedChat(7)->unreadCount == 1; }));
}

// A new message for a numeric chat id that is not cached triggers one GET /chats/<id>, and the
// preview and unread count land on the fetched chat. Cached chats and non-numeric keys skip the
// fetch, and a failed fetch still stores the message.
TEST_F(SyncServiceEventsTest, ANewMessageInAnUnknownChatFetchesTheChatFirst)
{
    seed();
    backend->reply("GET", QStringLiteral("/chats/77"), 200, json{{"data", chatJson(77)}});
    push("new_message", with(messageJson("n1", "77"), "sender_id", 2));
    ASSERT_TRUE(eventually([&] {
        const auto chat = cachedChat(77);
        return chat && chat->lastMessage == QStringLiteral("hi n1");
    }));
    EXPECT_EQ(cachedChat(77)->unreadCount, 1);
    EXPECT_EQ(backend->requestsTo("GET", QStringLiteral("/chats/77")).size(), 1);

    // A cached chat and a chat key that is no number fetch nothing.
    backend->clearRequests();
    push("new_message", with(messageJson("n2", "77"), "sender_id", 2));
    push("new_message", with(messageJson("n3", "general"), "sender_id", 2));
    ASSERT_TRUE(eventually([&] { return cachedMessage(QStringLiteral("general"), QStringLiteral("n3")).has_value(); }));
    // The second message in the now cached chat 77 counts as unread too, giving 2.
    ASSERT_TRUE(eventually([&] { return cachedChat(77)->unreadCount == 2; }));
    EXPECT_TRUE(backend->requests().isEmpty());

    // A failed fetch is logged; the message is still stored.
    LogCapture log;
    // No reply is set for /chats/78, and the expected log line shows that fetch failing.
    push("new_message", with(messageJson("n4", "78"), "sender_id", 2));
    ASSERT_TRUE(eventually([&] { return !log.linesStartingWith(QStringLiteral("[SyncService] Failed to fetch chat 78 for new_message: ")).isEmpty(); }));
    EXPECT_TRUE(cachedMessage(QStringLiteral("78"), QStringLiteral("n4")));
    EXPECT_FALSE(cachedChat(78));
}

} // namespace
} // namespace moxil::test
