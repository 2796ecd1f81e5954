// What each kind of notification shows and opens, and the three date forms.

#include "generated/l10n/app_localizations.h"
#include "presentation/pages/notifications/notification_rules.h"

#include <gtest/gtest.h>

namespace moxil {
namespace {

using Kind = NotificationTarget::Kind;

// Fills every id and name a target can need: chat 11, point 205 and absorbing chat 12. This way
// each kind in the test finds its id, and the expected id shows which field the kind reads.
AppNotification full(NotificationType type)
{
    AppNotification n;
    n.id = 1;
    n.type = type;
    n.chatId = 11;
    n.chatName = QStringLiteral("Old Town");
    n.messageId = QStringLiteral("m-5");
    n.pointId = 205;
    n.pointName = QStringLiteral("Bakery");
    n.newChatId = 12;
    n.newChatName = QStringLiteral("New Town");
    return n;
}

TEST(NotificationRulesTest, EveryKindOpensItsTarget)
{
    struct Case {
        NotificationType type;
        Kind kind;
        QString id;
    };
    using T = NotificationType;
    // The square kinds open the chat map for chat 11. The check-in, expiry and commission kinds
    // open point 205. The absorbed-chat kind opens the new chat 12, not the old chat 11. The
    // invite reward opens the wallet with no id.
    const Case cases[] = {
        { T::squareAttack, Kind::ChatMap, "11" },
        { T::squareCaptured, Kind::ChatMap, "11" },
        { T::squareLost, Kind::ChatMap, "11" },
        { T::squareDefended, Kind::ChatMap, "11" },
        { T::checkinAtPoint, Kind::PointDetails, "205" },
        { T::dailyCheckinCount, Kind::PointDetails, "205" },
        { T::pointExpiringWeek, Kind::PointDetails, "205" },
        { T::pointExpiringDay, Kind::PointDetails, "205" },
        { T::pointExpiringToday, Kind::PointDetails, "205" },
        { T::tolvenInviteReward, Kind::Wallet, "" },
        { T::commissionEarned, Kind::PointDetails, "205" },
        { T::replyInChat, Kind::ChatAtMessage, "11" },
        { T::reputationIncreased, Kind::ChatInfo, "11" },
        { T::reputationCanPoints, Kind::ChatInfo, "11" },
        { T::reputationCannotSend, Kind::ChatInfo, "11" },
        { T::tempBanned, Kind::ChatInfo, "11" },
        { T::permBanned, Kind::ChatInfo, "11" },
        { T::messageReported, Kind::ChatAtMessage, "11" },
        { T::reportConfirmed, Kind::ChatInfo, "11" },
        { T::chatAbsorbed, Kind::AbsorbedChat, "12" },
        { T::unknown, Kind::None, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.type));
        const NotificationTarget target = notificationTarget(full(c.type));
        EXPECT_EQ(target.kind, c.kind);
        EXPECT_EQ(target.id, c.id);
        // Only a chat-at-message target carries a message id.
        EXPECT_EQ(target.messageId.has_value(), c.kind == Kind::ChatAtMessage);

        // Without the id its kind needs, nothing opens (the wallet needs none).
        AppNotification bare;
        bare.type = c.type;
        EXPECT_EQ(notificationTarget(bare).kind, c.kind == Kind::Wallet ? Kind::Wallet : Kind::None);
    }
}

TEST(NotificationRulesTest, BodiesFallBackWhenFieldsAreMissing)
{
    AppLocalizations::load(QStringLiteral("en"));
    const AppLocalizations t = AppLocalizations::of();
    AppNotification attack;
    attack.type = NotificationType::squareAttack;
    EXPECT_EQ(notificationBody(attack, t), t.notifBodySquareAttack(t.unknownActor(), t.unknownChat()));
    AppNotification banned;
    banned.type = NotificationType::tempBanned;
    // With no chat, the temporary ban body falls back to the unknown-chat text and gets an empty
    // second argument.
    EXPECT_EQ(notificationBody(banned, t), t.notifBodyTempBanned(t.unknownChat(), QString()));
    AppNotification reward;
    reward.type = NotificationType::tolvenInviteReward;
    reward.amount = 12;
    reward.chatName = QStringLiteral("Harbour");
    EXPECT_EQ(notificationBody(reward, t), t.notifBodyTolvenInviteReward(12, QStringLiteral("Harbour")));
    AppNotification unknown;
    // An unknown type gets the default title, an empty body and the generic icon.
    EXPECT_EQ(notificationTitle(unknown, t), t.notifDefault());
    EXPECT_TRUE(notificationBody(unknown, t).isEmpty());
    EXPECT_EQ(notificationLook(NotificationType::unknown).icon, QStringLiteral("notifications_none"));
}

TEST(NotificationRulesTest, ReportCountPill)
{
    AppNotification n;
    n.type = NotificationType::messageReported;
    // A report count of 1 or 0 hides the pill, and 3 shows it.
    for (auto [count, shows] : { std::pair { 1, false }, { 3, true }, { 0, false } }) {
        n.count = count;
        EXPECT_EQ(showsReportCount(n), shows) << count;
    }
    n.type = NotificationType::replyInChat;
    EXPECT_FALSE(showsReportCount(n));
}

TEST(NotificationRulesTest, DateForms)
{
    // The reference moment is 09:30, and each case's creation time is compared against it.
    const QDateTime now(QDate(2026, 3, 10), QTime(9, 30));
    struct Case {
        QDateTime created;
        QString shown;
    };
    // Thirty minutes earlier on the same day shows only the time. Twenty hours earlier, on the day
    // before, shows day, month and time, and so do exactly six days. Ten days shows the full date.
    // So does a time one month back on the same day of the month, which shows the form depends on
    // the time elapsed and not on the day number.
    const Case cases[] = {
        { now.addSecs(-30 * 60), "09:00" },
        { QDateTime(QDate(2026, 3, 9), QTime(13, 30)), "09.03 13:30" }, // 20 hours ago, the day before
        { now.addDays(-6), "04.03 09:30" }, // six whole days
        { now.addDays(-10), "28.02.2026" }, // more than six days
        { QDateTime(QDate(2026, 2, 10), QTime(9, 0)), "10.02.2026" }, // same day of another month
    };
    // On failure, the message prints the creation time that was formatted.
    for (const Case &c : cases)
        EXPECT_EQ(notificationDate(c.created, now), c.shown) << c.created.toString().toStdString();
}

} // namespace
} // namespace moxil
