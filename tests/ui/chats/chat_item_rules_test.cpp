// The pure rules of the chats list's rows and points tab, as tables.

#include "generated/l10n/app_localizations.h"
#include "presentation/pages/chats/chat_item.h"
#include "presentation/pages/chats/points_tab_model.h"
#include "presentation/pages/direct/found_user.h"
#include "presentation/pages/search/search_rows.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace moxil {

namespace {

// The peer id is fixed at 5. Name and username are optional, so the tests can tell an absent value
// from an empty one.
ChatPeer peer(std::optional<QString> name, std::optional<QString> username)
{
    ChatPeer p;
    p.id = 5;
    p.name = std::move(name);
    p.username = std::move(username);
    return p;
}

// Defaults to a map-type chat with no peer.
Chat chat(
    std::int64_t id, const QString &name, std::int64_t type = Chat::mapType, std::optional<ChatPeer> withPeer = {})
{
    Chat c;
    c.id = id;
    c.name = name;
    c.type = type;
    c.peer = std::move(withPeer);
    return c;
}

// Loads English and returns the current localisations, against which the tests compare their fixed
// texts.
AppLocalizations english()
{
    AppLocalizations::load(QStringLiteral("en"));
    return AppLocalizations::of();
}

} // namespace

TEST(ChatItemRules, RowKeyIsTheNumericIdAndTheNameFollowsThePeerSteps)
{
    Chat named = chat(11, QStringLiteral("Old Town"));
    named.username = QStringLiteral("oldtown");
    named.address = QStringLiteral("addr");
    const struct {
        Chat chat;
        QString key;
        QString name;
    } cases[] = {
        { named, "11", "Old Town" }, // a username is no key: the id is the one selection key
        { chat(0, "Broken"), "0", "Broken" },
        { chat(7, "Direct", Chat::directType, peer("Ann", "ann")), "7", "Ann" },
        { chat(7, "Direct", Chat::directType, peer(std::nullopt, "ann")), "7", "ann" },
        { chat(7, "Direct", Chat::directType, peer(std::nullopt, std::nullopt)), "7", "Direct" },
        { chat(7, "Direct", Chat::directType, peer(QString(""), "ann")), "7", "" }, // empty is shown as it is
        { chat(7, "Direct", Chat::directType), "7", "Direct" },
        { chat(8, "Group", Chat::mapType, peer("Ann", "ann")), "8", "Group" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(chatRowKey(c.chat), c.key) << c.chat.name.toStdString();
        EXPECT_EQ(chatShownName(c.chat), c.name) << c.chat.name.toStdString();
    }
}

TEST(ChatItemRules, SubtitleShowsADraftOnOneLineElseTheLastMessage)
{
    const AppLocalizations l10n = english();
    const struct {
        std::optional<QString> draft;
        std::optional<QString> last;
        bool isDraft;
        QString text;
    } cases[] = {
        { QString("line one\nline two"), QString("hi"), true, "line one line two" },
        { QString("a\r\nb"), std::nullopt, true, "a b" },
        { QString("  \n "), QString("last words"), false, "last words" }, // blanks are no draft
        { std::nullopt, std::nullopt, false, l10n.noMessages() },
        { std::nullopt, QString(""), false, "" },
        // A reply shows what was written, not the quote header it starts with.
        { std::nullopt, QString("> @sofia: The wind is strong\nThen we row tomorrow"), false, "Then we row tomorrow" },
        { std::nullopt, QString("> @sofia: no line feed"), false, "> @sofia: no line feed" },
    };
    for (const auto &c : cases) {
        Chat item = chat(1, QStringLiteral("C"));
        item.draftText = c.draft;
        item.lastMessage = c.last;
        const ChatSubtitle subtitle = chatSubtitle(item, l10n);
        EXPECT_EQ(subtitle.isDraft, c.isDraft) << c.text.toStdString();
        EXPECT_EQ(subtitle.text, c.text);
    }
    EXPECT_EQ(l10n.chatsDraftPrefix(), QStringLiteral("Draft: "));
}

TEST(ChatItemRules, TimeLabelIsTheClockTodayElseDayAndMonth)
{
    const QDateTime now(QDate(2026, 3, 7), QTime(12, 0));
    const auto at
        = [](QDate date, QTime time) { return DateTime::fromMillis(QDateTime(date, time).toMSecsSinceEpoch(), false); };
    const struct {
        DateTime activity;
        QString label;
    } cases[] = {
        { at(QDate(2026, 3, 7), QTime(0, 1)), "00:01" },
        { at(QDate(2026, 3, 7), QTime(9, 5)), "09:05" },
        { at(QDate(2026, 3, 7), QTime(23, 59)), "23:59" },
        { at(QDate(2026, 3, 6), QTime(23, 59)), "06.03" },
        { at(QDate(2025, 3, 7), QTime(9, 5)), "07.03" }, // same day and month a year ago
        { at(QDate(2026, 12, 31), QTime(8, 0)), "31.12" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(activityTimeLabel(c.activity, now), c.label) << c.label.toStdString();
}

TEST(ChatItemRules, BadgeIsBlueWhenNotifiedGreyWhenMutedAndEmptyWithoutUnread)
{
    const struct {
        std::int64_t unread;
        bool notifications;
        UnreadBadge::Kind kind;
        QString text;
    } cases[] = {
        { 3, true, UnreadBadge::Kind::Active, "3" },
        { 12, false, UnreadBadge::Kind::Muted, "12" },
        { 0, true, UnreadBadge::Kind::None, "" },
        { 0, false, UnreadBadge::Kind::None, "" },
    };
    for (const auto &c : cases) {
        Chat item = chat(1, QStringLiteral("C"));
        item.unreadCount = c.unread;
        item.notificationsEnabled = c.notifications;
        const UnreadBadge badge = unreadBadge(item);
        EXPECT_EQ(badge.kind, c.kind) << c.unread;
        EXPECT_EQ(badge.text, c.text);
    }
}

TEST(ChatItemRules, OwnPointsAreListedOnceAndFavouritesOnlyWhenNotOwn)
{
    const auto point = [](std::int64_t id) {
        Point p;
        p.id = id;
        p.name = QStringLiteral("P%1").arg(id);
        return p;
    };
    const struct {
        QList<Point> own;
        QList<Point> favorites;
        QList<std::int64_t> kept;
        int entries; // headers and points of the tab
    } cases[] = {
        { { point(1) }, { point(1), point(2) }, { 2 }, 4 },
        { { point(1), point(2) }, { point(2), point(1) }, {}, 3 },
        { {}, { point(3), point(4) }, { 3, 4 }, 3 },
        { {}, {}, {}, 0 },
    };
    for (const auto &c : cases) {
        const QList<Point> kept = favoritesNotOwned(c.own, c.favorites);
        QList<std::int64_t> ids;
        for (const Point &p : kept)
            ids.append(p.id);
        EXPECT_EQ(ids, c.kept);
        const QList<PointsTabEntry> entries = pointsTabEntries(c.own, kept);
        EXPECT_EQ(entries.size(), c.entries);
        for (const PointsTabEntry &entry : entries) {
            if (entry.kind == PointsTabEntry::Kind::Point) {
                // Only points that came from the kept favourites are flagged as favourites.
                EXPECT_EQ(entry.isFavorite, c.kept.contains(entry.point.id));
            }
        }
    }
}

TEST(SearchRowRules, HitTextsAndTheUncachedChatFallback)
{
    english();
    UserHit zeroRep { QStringLiteral("ann"), 0 };
    UserHit rep { QStringLiteral("bob"), 42 };
    ChatHit noUsername { 11, QStringLiteral("Old Town"), QString() };
    // A zero reputation gives no subtitle, and 42 gives "Rep: 42".
    EXPECT_EQ(searchRowTitle(zeroRep), QStringLiteral("@ann"));
    EXPECT_EQ(searchRowSubtitle(zeroRep), QString());
    EXPECT_EQ(searchRowSubtitle(rep), QStringLiteral("Rep: 42"));
    EXPECT_EQ(searchRowSubtitle(noUsername), QString()) << "a chat without a username has no bare \"@\" line";
    MessageSearchHit reply;
    reply.content = QStringLiteral("> @sofia: The wind is strong\nThen we row tomorrow");
    EXPECT_EQ(searchRowSubtitle(reply), QStringLiteral("Then we row tomorrow")) << "a reply's hit shows its body";

    // A message hit with chat id "99" and nothing else set falls back to "Chat", "#007AFF", the
    // "chat" icon, a non-direct chat, and now as its time until sentAtMs is set.
    MessageSearchHit uncached;
    uncached.chatId = QStringLiteral("99");
    EXPECT_EQ(messageHitChatName(uncached), QStringLiteral("Chat"));
    EXPECT_EQ(messageHitChatColor(uncached), QStringLiteral("#007AFF"));
    EXPECT_EQ(messageHitChatIcon(uncached), QStringLiteral("chat"));
    EXPECT_FALSE(messageHitIsDirect(uncached));
    const QDateTime now(QDate(2026, 1, 2), QTime(3, 4));
    EXPECT_EQ(messageHitSentAt(uncached, now), now);
    uncached.sentAtMs = QDateTime(QDate(2025, 7, 9), QTime(10, 0)).toMSecsSinceEpoch();
    EXPECT_EQ(messageHitSentAt(uncached, now).toString(QStringLiteral("dd.MM")), QStringLiteral("09.07"));

    // The groups are chats first and then two empty groups, followed by the message hits. An empty
    // group gives no header.
    const QList<SearchRow> rows = searchRows(
        {
            { noUsername },
            {},
            {},
        },
        { uncached });
    ASSERT_EQ(rows.size(), 4); // two groups, each a header and its hit; the empty groups have no rows
    EXPECT_EQ(searchRowTitle(rows[0]), QStringLiteral("Chats"));
    EXPECT_EQ(searchRowTitle(rows[2]), QStringLiteral("Messages"));
}

TEST(FoundUserRules, TitleSubtitleAndAvatarColour)
{
    const AppLocalizations l10n = english();
    const QColor primary(0x21, 0x96, 0xF3);
    const struct {
        nlohmann::json json;
        QString title;
        QString subtitle;
        QColor color;
    } cases[] = {
        { { { "id", 1 }, { "name", "Ann" }, { "username", "ann" }, { "avatar_color", "#112233" } }, "Ann", "@ann",
            QColor(0x11, 0x22, 0x33) },
        { { { "id", 2 }, { "name", "" }, { "username", "bob" } }, "@bob", "@bob", primary },
        { { { "id", 3 }, { "username", "cy" }, { "avatar_color", "" } }, "@cy", "", primary },
        { { { "id", 4 }, { "avatar_color", "not a colour" } }, "User", "", primary },
    };
    for (const auto &c : cases) {
        const FoundUser user = FoundUser::fromJson(c.json);
        EXPECT_EQ(foundUserTitle(user, l10n), c.title);
        EXPECT_EQ(foundUserSubtitle(user), c.subtitle);
        EXPECT_EQ(foundUserColor(user, primary), c.color) << c.title.toStdString();
    }
    // A fractional id is truncated (7.9 gives 7), and a missing id stays empty.
    EXPECT_EQ(FoundUser::fromJson({ { "id", 7.9 } }).id, 7);
    EXPECT_FALSE(FoundUser::fromJson({ { "name", "no id" } }).id.has_value());
}

} // namespace moxil
