// The conversation's pure rules as tables: splitting and the composer's counter, the reply form the composer
// writes, the bar choice, the options sheet's entries, and the socket frame table.

#include "presentation/bloc/chat/chat_frames.h"
#include "presentation/bloc/chat/chat_text.h"
#include "presentation/bloc/chat/message_split.h"
#include "presentation/bloc/chat/reply_format.h"
#include "presentation/pages/chat/chat_bottom_bar.h"
#include "presentation/pages/chat/chat_composer.h"
#include "presentation/pages/chat/message_options_sheet.h"

#include <functional>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace moxil {
namespace {

using nlohmann::json;

// Table tests for the chat's pure helpers, with no backend. They cover the message splitter and
// composerCount, and cuts that must not split a character at four places that shorten text. They
// also cover the reply form composed and parsed back, the reply bar text, the bottom bar choice,
// the options sheet flags, and the socket frame readers with their reaction and ban rules. Small
// builders shape the inputs: words, messageFrom, actionsWith. Each case's name is streamed into
// its failure message.
QList<int> partLengths(const QString &text)
{
    QList<int> lengths;
    for (const QString &part : splitMessageParts(text))
        lengths << int(part.size());
    return lengths;
}

// Builds `count` words of `wordLength` letters joined by single spaces, cycling through a to z.
// Its length is count × wordLength + count − 1; for example, words(720, 5) is 3604 units.
QString words(int wordLength, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QString(wordLength, QLatin1Char('a' + i % 26));
    return list.join(QLatin1Char(' '));
}

// Parts hold at most 1000 units, and a space counts as a cut only past unit 700, where it is
// dropped. 800 a's, a space and 400 b's split into 800 and 400. With the space at unit 700 the cut
// is hard, giving 1000 and 301. words(699, 3), 2099 units, has spaces at 699 and 1399; the second
// falls at 399 within its part, so this gives 1000, 1000 and 99.
TEST(MessageSplit, CutsAtWordsAfter700AndHardOtherwise)
{
    const struct {
        const char *name;
        QString text;
        QList<int> lengths;
    } cases[] = {
        { "exactly 1000 is one part", QString(1000, QLatin1Char('x')), { 1000 } },
        { "1001 is split", QString(1001, QLatin1Char('x')), { 1000, 1 } },
        { "2500 without spaces", QString(2500, QLatin1Char('x')), { 1000, 1000, 500 } },
        { "a space after 700 is the cut",
            QString(800, QLatin1Char('a')) + QLatin1Char(' ') + QString(400, QLatin1Char('b')), { 800, 400 } },
        { "a space at 700 or before is ignored",
            QString(700, QLatin1Char('a')) + QLatin1Char(' ') + QString(600, QLatin1Char('b')), { 1000, 301 } },
        { "short text keeps its blanks", QStringLiteral("  hi  "), { 6 } },
        { "words of 720 are cut at their spaces", words(720, 5), { 720, 720, 720, 720, 720 } },
        { "spaces at 700 or before do not count", words(699, 3), { 1000, 1000, 99 } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(partLengths(c.text), c.lengths) << c.name;
}

// The counter is visible for any text, shows parts above one, and warns from 2551 units. Four
// parts mark tooManyParts even under 3000 units.
TEST(MessageSplit, TheCounterUsesTheSendsSplitter)
{
    const struct {
        const char *name;
        QString text;
        bool visible, showsParts, warning, tooMany;
        int parts;
    } cases[] = {
        { "empty", QString(), false, false, false, false, 0 },
        { "1000", QString(1000, QLatin1Char('x')), true, false, false, false, 1 },
        { "1001", QString(1001, QLatin1Char('x')), true, true, false, false, 2 },
        { "2551 warns", QString(2551, QLatin1Char('x')), true, true, true, false, 3 },
        { "3000", QString(3000, QLatin1Char('x')), true, true, true, false, 3 },
    };
    for (const auto &c : cases) {
        const ComposerCount count = composerCount(c.text);
        EXPECT_EQ(count.visible, c.visible) << c.name;
        EXPECT_EQ(count.showsParts, c.showsParts) << c.name;
        EXPECT_EQ(count.tooManyParts, c.tooMany) << c.name;
        if (c.parts > 0) {
            EXPECT_EQ(count.parts, c.parts) << c.name;
            EXPECT_EQ(count.warning, c.warning) << c.name;
        }
        // The count must match the splitter on the trimmed text; multiplying by the bool makes
        // empty text 0 parts.
        EXPECT_EQ(count.parts, int(splitMessageParts(c.text.trimmed()).size()) * !c.text.trimmed().isEmpty()) << c.name;
    }
    // Four parts in under 3000 units: the counter already says it cannot go out.
    const ComposerCount tooMany = composerCount(words(720, 4));
    EXPECT_EQ(tooMany.parts, 4);
    EXPECT_TRUE(tooMany.tooManyParts);
    EXPECT_TRUE(tooMany.warning);
}

// Declared ahead of the test because the TextCuts lambdas use it before its definition below.
Message messageFrom(std::optional<QString> username, std::optional<QString> name, qint64 senderId, QString content);

// Every cut the conversation makes to a length ends before a character that would straddle the limit: a
// surrogate pair, a flag, an emoji with its skin tone, a joined emoji, a letter with its combining mark.
TEST(TextCuts, NoCutSplitsACharacter)
{
    struct Site {
        const char *name;
        int limit;
        // The limit is the number of units the site keeps from a longer text.
        std::function<QString(const QString &)> cut; // the kept start of a text longer than the limit
    };
    const Site sites[] = {
        { "the splitter's hard cut", 1000, [](const QString &text) { return splitMessageParts(text).first(); } },
        { "the reply's quote", 60,
            [](const QString &text) {
                return parseReply(composeReply(messageFrom(QStringLiteral("bob"), std::nullopt, 7, text),
                                      QStringLiteral("ok")))
                    ->quotedText;
            } },
        { "the reply bar", 80,
            [](const QString &text) {
                // chopped(1) drops the ellipsis that replyBarText appends to a cut text, as
                // ReplyBarAndLinkTexts shows.
                return replyBarText(messageFrom(QStringLiteral("bob"), std::nullopt, 7, text)).chopped(1);
            } },
        { "the composer's limit", 3000,
            [](const QString &text) {
                // Setting the text is enough: the composer itself keeps at most 3000 units.
                ChatComposer composer;
                composer.setText(text);
                return composer.text();
            } },
    };
    const struct {
        const char *name;
        QString character;
    } characters[] = {
        { "thumbs up", QString::fromUtf8("\xF0\x9F\x91\x8D") },
        { "flag", QString::fromUtf8("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA") },
        { "skin tone", QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD") },
        { "family",
            QString::fromUtf8(
                "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7") },
        { "combining mark", QStringLiteral("e\u0301") },
    };
    for (const Site &site : sites) {
        for (const auto &c : characters) {
            // The character starts one unit before the limit, so the limit falls inside it.
            const QString before(site.limit - 1, QLatin1Char('x'));
            const QString text = before + c.character + QString(site.limit, QLatin1Char('y'));
            EXPECT_EQ(site.cut(text), before) << site.name << " / " << c.name;
            // A character that ends exactly at the limit is kept whole.
            const QString fits(site.limit - int(c.character.size()), QLatin1Char('x'));
            EXPECT_EQ(site.cut(fits + c.character + QString(site.limit, QLatin1Char('y'))), fits + c.character)
                << site.name << " / " << c.name << " at the limit";
        }
    }
}

Message messageFrom(std::optional<QString> username, std::optional<QString> name, qint64 senderId, QString content)
{
    Message m;
    m.id = QStringLiteral("m1");
    m.senderId = senderId;
    m.content = std::move(content);
    // A sender is attached only when a username or a name is given. "moderate needs a sender"
    // depends on a message without one.
    if (username || name) {
        MessageSender sender;
        sender.id = senderId;
        sender.username = username;
        sender.name = name;
        m.sender = sender;
    }
    return m;
}

// The author is the username, else the name, else the sender id. The quote is cut to 60 units
// without an ellipsis, a quoted reply contributes only its body, and line breaks become spaces.
TEST(ReplyForm, TheComposerWritesWhatTheListReadsBack)
{
    const QString long70 = QString(70, QLatin1Char('q'));
    const struct {
        const char *name;
        Message target;
        QString author;
        QString quoted;
    } cases[] = {
        { "username first", messageFrom(QStringLiteral("bob"), QStringLiteral("Bob B"), 7, QStringLiteral("see you")),
            QStringLiteral("bob"), QStringLiteral("see you") },
        { "name without username", messageFrom(std::nullopt, QStringLiteral("Bob B"), 7, QStringLiteral("x")),
            QStringLiteral("Bob B"), QStringLiteral("x") },
        { "sender id without both", messageFrom(std::nullopt, std::nullopt, 77, QStringLiteral("x")),
            QStringLiteral("77"), QStringLiteral("x") },
        { "quote cut to 60 without ellipsis", messageFrom(QStringLiteral("bob"), std::nullopt, 7, long70),
            QStringLiteral("bob"), long70.left(60) },
        { "a reply quotes only its body",
            messageFrom(QStringLiteral("bob"), std::nullopt, 7, QStringLiteral("> @amy: hi\n  fine")),
            QStringLiteral("bob"), QStringLiteral("fine") },
        { "line breaks never leave the header",
            messageFrom(QStringLiteral("bob"), std::nullopt, 7, QStringLiteral("a\nb")), QStringLiteral("bob"),
            QStringLiteral("a b") },
    };
    for (const auto &c : cases) {
        const QString content = composeReply(c.target, QStringLiteral("ok"));
        const std::optional<ParsedReply> parsed = parseReply(content);
        ASSERT_TRUE(parsed) << c.name;
        EXPECT_EQ(parsed->author, c.author) << c.name;
        EXPECT_EQ(parsed->quotedText, c.quoted) << c.name;
        EXPECT_EQ(parsed->body, QStringLiteral("ok")) << c.name;
    }
}

TEST(ReplyForm, ReplyBarAndLinkTexts)
{
    const Message long81 = messageFrom(QStringLiteral("bob"), QStringLiteral("Bob"), 7, QString(81, QLatin1Char('z')));
    // 81 units are cut to 80 with an ellipsis appended.
    EXPECT_EQ(replyBarText(long81), QString(80, QLatin1Char('z')) + QChar(0x2026));
    // For a message that is itself a reply, the bar shows only the body after its header.
    const Message nested = messageFrom(QStringLiteral("bob"), std::nullopt, 7, QStringLiteral("> @amy: hi\nbody"));
    EXPECT_EQ(replyBarText(nested), QStringLiteral("body"));
    EXPECT_EQ(senderDisplayName(nested), QStringLiteral("bob"));
    EXPECT_EQ(
        messageLink(QStringLiteral("oldtown"), QStringLiteral("55")), QStringLiteral("https://moxil.app/oldtown/55"));
    // A message is own only when its sender id equals the given user id; with no user id, nothing
    // is own.
    EXPECT_TRUE(isOwnMessage(nested, 7));
    EXPECT_FALSE(isOwnMessage(nested, std::nullopt));
    EXPECT_FALSE(isOwnMessage(nested, 8));
}

ChatActions actionsWith(bool banned, bool write, bool join, const char *role)
{
    ChatActions a;
    a.isBanned = banned;
    a.canWrite = write;
    a.canJoin = join;
    a.role = QString::fromLatin1(role);
    return a;
}

// A ban wins over all rights. Otherwise canWrite gives the composer; a member who cannot write
// gets read-only; canJoin gives join; a guest with neither right gets no bar. ChatActions::guest()
// yields join.
TEST(BottomBar, ChoiceTable)
{
    const struct {
        ChatActions actions;
        ChatBottomBarKind kind;
    } cases[] = {
        { actionsWith(true, true, true, "member"), ChatBottomBarKind::banned },
        { actionsWith(false, true, false, "guest"), ChatBottomBarKind::composer },
        { actionsWith(false, false, false, "guest"), ChatBottomBarKind::none },
        { actionsWith(false, false, false, "member"), ChatBottomBarKind::readOnly },
        { actionsWith(false, false, true, "guest"), ChatBottomBarKind::join },
        { ChatActions::guest(), ChatBottomBarKind::join },
    };
    for (const auto &c : cases)
        EXPECT_EQ(chooseBottomBar(c.actions), c.kind) << c.actions.role.toStdString();
}

TEST(OptionsSheet, EntriesFollowOwnershipStatusAndRights)
{
    Message own = messageFrom(QStringLiteral("me"), std::nullopt, 5, QStringLiteral("x"));
    Message ownFailed = own;
    ownFailed.status = MessageStatus::failed;
    Message other = messageFrom(QStringLiteral("bob"), std::nullopt, 9, QStringLiteral("x"));
    Message otherFailed = other;
    otherFailed.status = MessageStatus::failed;
    Message otherWithoutSender = messageFrom(std::nullopt, std::nullopt, 9, QStringLiteral("x"));
    // Each variant below differs from the plain member in the listed rights only, so each case
    // isolates one right.
    ChatActions member = actionsWith(false, true, false, "member");
    ChatActions pinner = member;
    pinner.canPinMessages = true;
    ChatActions deleter = member;
    deleter.canDeleteMessages = true;
    ChatActions territoryOnly = member;
    territoryOnly.canManageTerritory = true;
    territoryOnly.canCreateMapPoints = true;

    using V = MessageOptionsVisibility;
    // A guest, with me empty, owns nothing, so its own message gets the same entries as another's.
    // Territory rights change nothing, and moderating another's message needs a sender as well as
    // delete rights.
    const struct {
        const char *name;
        Message message;
        ChatActions actions;
        std::optional<std::int64_t> me;
        V expected;
    } cases[] = {
        { "own failed offers resend", ownFailed, member, 5, V { true, true, true, false, true, true, false, true } },
        { "another's failed never resends", otherFailed, member, 5,
            V { false, true, true, false, true, true, false, false } },
        { "member on own", own, member, 5, V { false, true, true, false, true, true, false, true } },
        { "member on other", other, member, 5, V { false, true, true, false, true, true, false, false } },
        { "pinner on other", other, pinner, 5, V { false, true, true, true, true, true, true, false } },
        { "pinner on own has no moderate", own, pinner, 5, V { false, true, true, true, true, true, false, true } },
        { "deleter on other", other, deleter, 5, V { false, true, true, false, true, true, true, true } },
        { "moderate needs a sender", otherWithoutSender, deleter, 5,
            V { false, true, true, false, true, true, false, true } },
        { "territory rights do not moderate", other, territoryOnly, 5,
            V { false, true, true, false, true, true, false, false } },
        { "a guest owns nothing", own, member, std::nullopt, V { false, true, true, false, true, true, false, false } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(messageOptionsFor(c.message, c.actions, c.me), c.expected) << c.name;
}

// ---- Socket frames ----

std::string kind(const ChatFrame &frame)
{
    // Each frame alternative becomes a short text; the last else covers the reaction frame.
    return std::visit(
        [](const auto &f) -> std::string {
            using F = std::decay_t<decltype(f)>;
            if constexpr (std::is_same_v<F, std::monostate>)
                return "ignored";
            else if constexpr (std::is_same_v<F, ChatFrameNewMessage>)
                return "new " + f.message.id.toStdString();
            else if constexpr (std::is_same_v<F, ChatFrameBanned>)
                return std::string("banned ") + (f.isPermanent ? "permanent" : "temporary");
            else if constexpr (std::is_same_v<F, ChatFrameUnbanned>)
                return "unbanned";
            else if constexpr (std::is_same_v<F, ChatFrameCleared>)
                return "cleared";
            else
                return "reaction " + f.userId.toStdString() + " " + (f.remove ? "remove" : "add");
        },
        frame);
}

// Frames are read for chat "42" and user 5, and the chat id matches as a number or as text. A
// frame for another chat or without a chat id, another user's ban, a ban naming no one, an unknown
// type or a non-object is ignored. A ban without is_permanent is temporary.
TEST(ChatFrames, FrameTable)
{
    const json message = { { "id", "m9" }, { "chat_id", 42 }, { "sender_id", 3 }, { "content", "hi" },
        { "type", "text" }, { "sent_at", "2026-01-01T10:00:00Z" } };
    const struct {
        const char *name;
        json frame;
        std::string expected;
    } cases[] = {
        { "new message", { { "type", "new_message" }, { "data", message } }, "new m9" },
        { "chat id as text", { { "type", "chat_cleared" }, { "data", { { "chat_id", "42" } } } }, "cleared" },
        { "another chat", { { "type", "chat_cleared" }, { "data", { { "chat_id", 43 } } } }, "ignored" },
        { "no chat id", { { "type", "chat_cleared" }, { "data", json::object() } }, "ignored" },
        { "my permanent ban",
            { { "type", "user_banned" },
                { "data", { { "chat_id", 42 }, { "user_id", 5 }, { "is_permanent", true } } } },
            "banned permanent" },
        { "my temporary ban", { { "type", "user_banned" }, { "data", { { "chat_id", 42 }, { "user_id", "5" } } } },
            "banned temporary" },
        { "another user's ban", { { "type", "user_banned" }, { "data", { { "chat_id", 42 }, { "user_id", 6 } } } },
            "ignored" },
        { "a ban naming nobody", { { "type", "user_banned" }, { "data", { { "chat_id", 42 } } } }, "ignored" },
        { "my unban", { { "type", "user_unbanned" }, { "data", { { "chat_id", 42 }, { "user_id", 5 } } } },
            "unbanned" },
        { "reaction",
            { { "type", "message_reaction" },
                { "data", { { "chat_id", 42 }, { "message_id", "m1" }, { "user_id", 8 }, { "emoji", "x" } } } },
            "reaction 8 add" },
        { "reaction removed",
            { { "type", "message_reaction" },
                { "data",
                    { { "chat_id", 42 }, { "message_id", "m1" }, { "user_id", "8" }, { "emoji", "x" },
                        { "action", "remove" } } } },
            "reaction 8 remove" },
        { "other types", { { "type", "delete_message" }, { "data", { { "chat_id", 42 } } } }, "ignored" },
        { "not an object", json::array({ 1, 2 }), "ignored" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(kind(readChatFrame(c.frame, QStringLiteral("42"), 5)), c.expected) << c.name;
}

// Unlike ignored frames, frames of this chat that lack a message id or user id, or carry a
// non-string emoji, throw.
TEST(ChatFrames, UnreadableFramesOfTheChatThrow)
{
    const json cases[] = {
        { { "type", "new_message" }, { "data", { { "chat_id", 42 }, { "content", "no id" } } } },
        { { "type", "message_reaction" }, { "data", { { "chat_id", 42 }, { "message_id", "m1" }, { "emoji", "x" } } } },
        { { "type", "message_reaction" },
            { "data", { { "chat_id", 42 }, { "message_id", "m1" }, { "user_id", 1 }, { "emoji", 5 } } } },
    };
    for (const json &frame : cases)
        EXPECT_ANY_THROW(readChatFrame(frame, QStringLiteral("42"), 5)) << frame.dump();
}

// An empty result means nothing changed. A user's new emoji removes their old one and is appended,
// giving "9:A,8:B". A removal must name the emoji the user has, so removing B from user 9, who has
// A, changes nothing.
TEST(ChatFrames, ReactionsKeepOneReactionPerUser)
{
    const DateTime now = DateTime::now();
    const QList<MessageReaction> before = { { QStringLiteral("m1"), QStringLiteral("8"), QStringLiteral("A"), now },
        { QStringLiteral("m1"), QStringLiteral("9"), QStringLiteral("A"), now } };
    const auto emojiOf = [](const std::optional<QList<MessageReaction>> &list) {
        QStringList out;
        if (!list)
            return QStringLiteral("unchanged");
        for (const MessageReaction &r : *list)
            out << r.userId + QLatin1Char(':') + r.emoji;
        return out.join(u',');
    };
    const struct {
        const char *name;
        ChatFrameReaction frame;
        QString expected;
    } cases[] = {
        { "the same emoji again", { QStringLiteral("m1"), QStringLiteral("8"), QStringLiteral("A"), false },
            QStringLiteral("unchanged") },
        { "another emoji replaces", { QStringLiteral("m1"), QStringLiteral("8"), QStringLiteral("B"), false },
            QStringLiteral("9:A,8:B") },
        { "a new user adds", { QStringLiteral("m1"), QStringLiteral("7"), QStringLiteral("A"), false },
            QStringLiteral("8:A,9:A,7:A") },
        { "remove", { QStringLiteral("m1"), QStringLiteral("9"), QStringLiteral("A"), true }, QStringLiteral("8:A") },
        { "remove what is not there", { QStringLiteral("m1"), QStringLiteral("9"), QStringLiteral("B"), true },
            QStringLiteral("unchanged") },
    };
    for (const auto &c : cases)
        EXPECT_EQ(emojiOf(applyReactionFrame(before, c.frame, now)), c.expected) << c.name;
}

TEST(ChatFrames, BanAndUnbanRights)
{
    ChatActions member;
    member.role = QStringLiteral("member");
    member.canWrite = true;
    member.canPinMessages = true;
    member.userId = 5;
    // A permanent ban sets role "banned", turns off writing, joining and pinning, and keeps the
    // reason and the user id. A temporary ban with an end gives role "viewer".
    const ChatActions permanent = bannedActions(member, { true, QStringLiteral("spam"), std::nullopt });
    EXPECT_EQ(permanent.role, QStringLiteral("banned"));
    EXPECT_TRUE(permanent.isBanned);
    EXPECT_FALSE(permanent.canWrite || permanent.canJoin || permanent.canPinMessages);
    EXPECT_EQ(permanent.banReason, QStringLiteral("spam"));
    EXPECT_EQ(permanent.userId, 5);
    EXPECT_EQ(
        bannedActions(member, { false, std::nullopt, QStringLiteral("tomorrow") }).role, QStringLiteral("viewer"));
    // Lifting the ban brings back the composer and the user id, but not the pin right the member
    // had before.
    const ChatActions back = memberActions(permanent);
    EXPECT_EQ(chooseBottomBar(back), ChatBottomBarKind::composer);
    EXPECT_EQ(back.userId, 5);
    EXPECT_FALSE(back.canPinMessages);
}

} // namespace
} // namespace moxil
