// The pure pieces of the message list: reply form, runs, reaction chips, time labels, the send-status clock
// and the bubble outline.

#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/chat/reply_format.h"
#include "presentation/pages/chat/message_list/bubble_path.h"
#include "presentation/pages/chat/message_list/message_runs.h"
#include "presentation/pages/chat/message_list/message_time_label.h"
#include "presentation/pages/chat/message_list/reaction_groups.h"
#include "presentation/pages/chat/message_list/send_status_clock.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace moxil {
namespace {

// One row of the reply table. It holds the raw content, what parseReply should return (nullopt
// when the content is not read as a reply), and what messageBody should return for the same
// content.
struct ReplyCase {
    const char *name;
    QString content;
    std::optional<ParsedReply> reply;
    QString body;
};

TEST(MessageListHelpersTest, ReadsTheReplyFormAndTheBody)
{
    // Read together, the rows say a reply needs the "> @" marker at the very start, then ": "
    // after the author, then a line feed. The quote ends at that line feed, and later colons stay
    // inside it. The second row shows that messageBody still drops a marked first line that ends
    // in a line feed, even where parseReply rejects it. Without a line feed, the body is the whole
    // content.
    const QList<ReplyCase> cases = {
        { "plain reply", QStringLiteral("> @bob: see you\nok"), ParsedReply { "bob", "see you", "ok" }, "ok" },
        { "no colon and space after the author", QStringLiteral("> @bob see you\nok"), std::nullopt, "ok" },
        { "no line feed", QStringLiteral("> @bob: see you ok"), std::nullopt, QStringLiteral("> @bob: see you ok") },
        { "colon in the quote stays in the quote", QStringLiteral("> @bob: time: 10: 30\nfine"),
            ParsedReply { "bob", "time: 10: 30", "fine" }, "fine" },
        { "blank lines and spaces before the body dropped, trailing kept", QStringLiteral("> @al: q\n\n  \n  hi  "),
            ParsedReply { "al", "q", "hi  " }, "hi  " },
        { "not starting with the marker", QStringLiteral("x> @bob: a\nb"), std::nullopt,
            QStringLiteral("x> @bob: a\nb") },
        { "empty author and quote", QStringLiteral("> @: \nbody"), ParsedReply { "", "", "body" }, "body" },
        { "empty content", QString(), std::nullopt, QString() },
        { "only the marker", QStringLiteral("> @"), std::nullopt, QStringLiteral("> @") },
    };
    for (const ReplyCase &c : cases) {
        // Each trace names the case, so a failure in the shared loop says which row broke.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseReply(c.content), c.reply);
        EXPECT_EQ(messageBody(c.content), c.body);
    }
}

// Content equals the id, so every message is distinct. No sentAt is set, so the run cases below
// vary only by sender and type.
Message message(const QString &id, std::int64_t sender, MessageType type = MessageType::text)
{
    Message m;
    m.id = id;
    m.chatId = QStringLiteral("1");
    m.senderId = sender;
    m.type = type;
    m.content = id;
    return m;
}

TEST(MessageListHelpersTest, RunsSplitBySenderAndSystemMessages)
{
    // Oldest first: a, b, c from 7; a notice; d, e from 7; f from 8.
    const QList<Message> list = { message("a", 7), message("b", 7), message("c", 7),
        message("n", 0, MessageType::system), message("d", 7), message("e", 7), message("f", 8) };
    struct Expect {
        bool newest;
        bool oldest;
    };
    // Index i here describes list[i]. Each message is judged against its older and newer
    // neighbours in the oldest-first list.
    const QList<Expect> expected = {
        { false, true },
        { false, false },
        { true, false }, // three in a row: the newest has the tail, the oldest the label
        { true, true }, // a notice is a run of its own
        { false, true },
        { true, false }, // the notice splits one sender's messages into two runs
        { true, true },
    };
    for (int i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        // Because the list is oldest first, the older neighbour is the previous element. The first
        // and last elements get nullptr on their missing side.
        const Message *older = i > 0 ? &list.at(i - 1) : nullptr;
        const Message *newer = i + 1 < list.size() ? &list.at(i + 1) : nullptr;
        // runFlags takes the newer neighbour before the older one, the reverse of how they are
        // computed above.
        const RunFlags flags = runFlags(list.at(i), newer, older);
        EXPECT_EQ(flags.newestOfRun, expected.at(i).newest);
        EXPECT_EQ(flags.oldestOfRun, expected.at(i).oldest);
    }
}

// Every reaction belongs to message "m". The user id is given as text and the time is left
// default.
MessageReaction reaction(const QString &user, const QString &emoji)
{
    return MessageReaction { QStringLiteral("m"), user, emoji, DateTime() };
}

TEST(MessageListHelpersTest, GroupsReactionsByEmojiInFirstOccurrenceOrder)
{
    struct Case {
        const char *name;
        QList<MessageReaction> reactions;
        // The current user's id, or nullopt for a guest, who can own no reaction.
        std::optional<std::int64_t> me;
        QList<ReactionGroup> groups;
    };
    const QString thumbs = QStringLiteral("👍");
    const QString heart = QStringLiteral("❤️");
    // Groups keep the order of each emoji's first appearance and count every reaction with that
    // emoji. The own flag is set only when some reaction's user text equals me written in decimal.
    // So "05" and "null" both count toward the thumbs chip, but neither marks it as mine.
    // Reactions with an empty emoji are left out of every group.
    const QList<Case> cases = {
        { "none", {}, 5, {} },
        { "two others with one emoji, me with another",
            { reaction("1", thumbs), reaction("2", thumbs), reaction("5", heart) }, 5,
            { { thumbs, 2, false }, { heart, 1, true } } },
        { "order of first occurrence", { reaction("1", heart), reaction("2", thumbs), reaction("3", heart) }, 9,
            { { heart, 2, false }, { thumbs, 1, false } } },
        { "a guest owns nothing", { reaction("5", thumbs) }, std::nullopt, { { thumbs, 1, false } } },
        { "user id compared as text", { reaction("05", thumbs), reaction("null", thumbs) }, 5,
            { { thumbs, 2, false } } },
        { "empty emoji skipped", { reaction("1", QString()) }, 1, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(groupReactions(c.reactions, c.me), c.groups);
    }
}

// Local wall-clock time in the zone the test sets.
DateTime local(int y, int mo, int d, int h, int mi)
{
    // The wall-clock fields are read in the process's current TZ. Call this only while a
    // TimeZoneGuard is alive, or the millis depend on the machine's zone.
    return DateTime::fromMillis(QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime).toMSecsSinceEpoch(), false);
}

// Sets TZ for one scope and puts back the earlier value on destruction. An unset TZ is restored as
// unset.
class TimeZoneGuard {
public:
    explicit TimeZoneGuard(const char *zone)
    {
        // When TZ was unset, m_old stays empty. That makes the destructor remove TZ again instead
        // of setting it to an empty value.
        if (const char *old = std::getenv("TZ"))
            m_old = old;
        qputenv("TZ", zone);
        // tzset makes the C library read TZ again. Without it, local-time conversions could keep
        // using the old zone.
        tzset();
    }
    ~TimeZoneGuard()
    {
        if (m_old.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_old);
        tzset();
    }

private:
    QByteArray m_old;
};

TEST(MessageListHelpersTest, TimeLabelsCountCalendarDays)
{
    const TimeZoneGuard zone("Europe/Berlin");
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("en"));
    // Monday 30 March 2026, the day after the spring change to summer time.
    const DateTime now = local(2026, 3, 30, 0, 10);
    struct Case {
        const char *name;
        DateTime time;
        QString label;
    };
    // The label depends on calendar days, not elapsed hours. The same day shows only the time, and
    // the day before shows yesterday plus the time. Two to six days back shows the weekday name,
    // and eight days back shows the full date. The third row is 22 h 40 min before now: the
    // previous day is only 23 hours long in this zone. Even so, it is one calendar day back, so it
    // reads as yesterday. A time on the next day shows its weekday.
    const QList<Case> cases = {
        { "today", local(2026, 3, 30, 0, 5), "00:05" },
        { "late yesterday", local(2026, 3, 29, 23, 50), l10n.yesterday() + " 23:50" },
        // Less than 24 hours ago but on the day before, across the clock change.
        { "yesterday across the change", local(2026, 3, 29, 0, 30), l10n.yesterday() + " 00:30" },
        { "three days ago", local(2026, 3, 27, 9, 0), l10n.dayFri() + " 09:00" },
        { "six days ago", local(2026, 3, 24, 9, 0), l10n.dayTue() + " 09:00" },
        { "eight days ago", local(2026, 3, 22, 18, 7), "2026-03-22 18:07" },
        { "tomorrow", local(2026, 3, 31, 8, 0), l10n.dayTue() + " 08:00" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatMessageTime(c.time, now, l10n), c.label);
    }
    // calendarDaysBefore counts local dates between the two times. It is positive for the past and
    // negative for a time after now.
    EXPECT_EQ(calendarDaysBefore(local(2026, 3, 29, 0, 30), now), 1);
    EXPECT_EQ(calendarDaysBefore(local(2026, 3, 31, 23, 0), now), -1);
}

TEST(MessageListHelpersTest, SendStatusShowsTheClockOnlyAfterHalfASecond)
{
    // One moment in a case. An optional status is fed to the clock first, then the mark shown at
    // that moment is checked.
    struct Step {
        std::int64_t at;
        std::optional<MessageStatus> status; // observed at `at`, when given
        SendStatusMark mark; // expected at `at`
    };
    struct Case {
        const char *name;
        QList<Step> steps;
    };
    // The clock appears only once a message has been sending for 500 ms. A status that ends the
    // send before then never shows it. A failure shows at once, and a fresh sending status
    // restarts the wait from its own time. So a resend at 1000 shows nothing at 1400 and the clock
    // at 1500.
    const QList<Case> cases = {
        { "sent within 400 ms never shows the clock",
            { { 0, MessageStatus::sending, SendStatusMark::none }, { 399, {}, SendStatusMark::none },
                { 400, MessageStatus::sent, SendStatusMark::none }, { 900, {}, SendStatusMark::none } } },
        { "sending for 600 ms shows the clock from 500 ms on",
            { { 0, MessageStatus::sending, SendStatusMark::none }, { 499, {}, SendStatusMark::none },
                { 500, {}, SendStatusMark::clock }, { 600, MessageStatus::sent, SendStatusMark::none } } },
        { "a failure shows at once", { { 0, MessageStatus::failed, SendStatusMark::failed } } },
        { "a resend starts the wait over",
            { { 0, MessageStatus::failed, SendStatusMark::failed },
                { 1000, MessageStatus::sending, SendStatusMark::none },
                { 1400, MessageStatus::sending, SendStatusMark::none }, { 1500, {}, SendStatusMark::clock } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new clock per case, so no message state carries over between cases.
        SendStatusClock clock;
        for (const Step &step : c.steps) {
            SCOPED_TRACE(step.at);
            if (step.status)
                clock.observe(QStringLiteral("m"), *step.status, step.at);
            EXPECT_EQ(clock.mark(QStringLiteral("m"), step.at), step.mark);
        }
    }
    // nextChangeAt(now) gives the earliest moment after now at which some mark will switch.
    // Message a started sending at 100 and switches at 600; b started at 50 and switches at 550.
    // The failed message c has no change pending. At 120 the answer is 550. At 560 b has already
    // passed, leaving 600. At 600 nothing lies strictly after now, so nullopt.
    SendStatusClock clock;
    clock.observe(QStringLiteral("a"), MessageStatus::sending, 100);
    clock.observe(QStringLiteral("b"), MessageStatus::sending, 50);
    clock.observe(QStringLiteral("c"), MessageStatus::failed, 0);
    EXPECT_EQ(clock.nextChangeAt(120), 550);
    EXPECT_EQ(clock.nextChangeAt(560), 600);
    EXPECT_EQ(clock.nextChangeAt(600), std::nullopt);
    // An id the clock never observed has no mark.
    EXPECT_EQ(clock.mark(QStringLiteral("unknown"), 10'000), SendStatusMark::none);
}

TEST(MessageListHelpersTest, BubbleOutlineHasItsTailAtTheBottomLeft)
{
    // With the tail, the outline spans the full width. Without it, the leftmost 8 px are left
    // empty, so bubbles with and without tails line up on their right side.
    const QPainterPath tail = bubblePath(QSizeF(100, 40), true);
    const QPainterPath plain = bubblePath(QSizeF(100, 40), false);
    EXPECT_EQ(tail.boundingRect(), QRectF(0, 0, 100, 40)); // the tip reaches x = 0
    EXPECT_EQ(plain.boundingRect(), QRectF(8, 0, 92, 40)); // the tail's room stays free
    EXPECT_TRUE(tail.contains(QPointF(2, 39.5))); // near the tip
    EXPECT_FALSE(plain.contains(QPointF(9, 39.5))); // a rounded corner there
    EXPECT_FALSE(tail.contains(QPointF(99.5, 0.5))); // the other corners are curved
    EXPECT_TRUE(tail.contains(QPointF(50, 20)));
}

} // namespace
} // namespace moxil
