// The dev server's demo wallet and notifications as the pages show them: every transaction type is one the
// wallet has a label for (but one deliberate unlisted type), a month's rows come newest first, and every
// notification carries the names its text needs.

#include "devserver_fixture.h"

#include "data/datasources/remote/api_data_source.h"
#include "domain/entities/app_notification.h"
#include "domain/entities/wallet_transaction.h"

#include <QDate>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace moxil::test {
namespace {

using DemoAccountTextsTest = DevServerFixture;

TEST_F(DemoAccountTextsTest, WalletRowsHaveTypesTheWalletLabelsNewestFirst)
{
    // The types the wallet shows a label for; any other is shown as the bare word it came as.
    const std::set<QString> labelled = { "robokassa", "rustore", "purchase", "adReward", "referral", "dailyBonus",
        "eventReward", "chatCreation", "squarePurchase", "squareUpgrade", "usernameChange", "usernameChangeRefund",
        "transfer", "transfer_rollback" };
    QStringList unlisted;
    int rows = 0;
    const QDate today = QDate::currentDate();
    for (int back = 0; back < 15; ++back) {
        const QDate month = today.addMonths(-back);
        const QList<WalletTransaction> transactions = awaitTask(api->getTransactions(month.month(), month.year()));
        for (qsizetype i = 0; i < transactions.size(); ++i) {
            const WalletTransaction &t = transactions.at(i);
            SCOPED_TRACE(t.type.toStdString() + " of " + month.toString(QStringLiteral("MM.yyyy")).toStdString());
            ++rows;
            if (i > 0) {
                EXPECT_GE(transactions.at(i - 1).timestamp.toMillis(), t.timestamp.toMillis()) << "newest first";
            }
            if (!labelled.count(t.type))
                unlisted << t.type;
        }
    }
    EXPECT_GT(rows, 50);
    EXPECT_EQ(unlisted, QStringList { QStringLiteral("gift") }) << "one deliberate row of a type shown as sent";
}

TEST_F(DemoAccountTextsTest, NotificationsCarryEveryNameTheirTextsNeed)
{
    enum Name { Chat, Actor, Point, NewChat };
    using T = NotificationType;
    // The names each kind's text takes, by the catalogue's arguments.
    const std::map<NotificationType, QList<Name>> needs = {
        { T::squareAttack, { Actor, Chat } },
        { T::squareCaptured, { Chat } },
        { T::squareLost, { Chat } },
        { T::squareDefended, { Actor, Chat } },
        { T::checkinAtPoint, { Actor, Point } },
        { T::dailyCheckinCount, { Point } },
        { T::pointExpiringWeek, { Point } },
        { T::pointExpiringDay, { Point } },
        { T::pointExpiringToday, { Point } },
        { T::tolvenInviteReward, { Chat } },
        { T::commissionEarned, { Point } },
        { T::replyInChat, { Actor, Chat } },
        { T::reputationIncreased, { Chat } },
        { T::reputationCanPoints, { Chat } },
        { T::reputationCannotSend, { Chat } },
        { T::tempBanned, { Chat } },
        { T::permBanned, { Chat } },
        { T::messageReported, { Chat } },
        { T::reportConfirmed, { Chat } },
        { T::chatAbsorbed, { Chat, NewChat } },
    };
    const QList<AppNotification> notifications = awaitTask(api->getNotifications());
    ASSERT_GE(notifications.size(), 20);
    for (const AppNotification &n : notifications) {
        SCOPED_TRACE("notification " + std::to_string(n.id));
        const auto need = needs.find(n.type);
        ASSERT_NE(need, needs.end()) << "a kind the page knows";
        for (const Name name : need->second) {
            const std::optional<QString> &value
                = name == Chat ? n.chatName : name == Actor ? n.actorName : name == Point ? n.pointName : n.newChatName;
            EXPECT_TRUE(value && !value->trimmed().isEmpty()) << "name " << int(name) << " missing";
        }
    }
}

} // namespace
} // namespace moxil::test
