// Every action that spends or earns Tolvens, taken by the signed-in demo user against the demo world: the
// balance the header shows follows it to the figure the backend's wallet holds afterwards. The backend pushes no
// balance after a payment the user made, so the shown figure stays old unless the client asks again.

#include "ui/journey/journey_fixture.h"

#include "demo_world.h"

#include "core/di/service_locator.h"
#include "data/datasources/remote/api_data_source.h"
#include "presentation/bloc/wallet/wallet_bloc.h"
#include "support/wait.h"

#include <QAbstractButton>

#include <functional>

namespace moxil {
namespace {

using test::Layout;
using Json = nlohmann::json;

const QString oldTown = QStringLiteral("11"); // the demo user's chat, with territory
const QString ownPoint = QStringLiteral("203"); // the demo user's point

class JourneyWalletBalance;

// What an action needs to run, and what its preparation leaves for it.
struct Stage {
    ApiDataSource &api;
    devserver::DemoWorld &world;
    QString made; // an id the preparation created
};

struct SpendCase {
    const char *name;
    // Makes the action possible; runs before the shown balance is compared. May be empty.
    std::function<void(Stage &)> prepare;
    std::function<void(Stage &)> act;
};

// The first square of `list` for which `matches` holds, or nullptr.
const Json *findSquare(const Json &list, const std::function<bool(const Json &)> &matches)
{
    for (const Json &square : list) {
        if (matches(square))
            return &square;
    }
    return nullptr;
}

// Check-ins in the old town until the free ones of today are used up, so the next one is paid.
void useUpFreeCheckins(Stage &stage)
{
    const Json territory = test::awaitTask(stage.api.getTerritoryData(oldTown));
    const Json &square = territory["squares"][0];
    while (stage.world.dailyCheckins() < devserver::DemoWorld::dailyFreeLimit) {
        test::awaitTask(stage.api.createCheckin(oldTown, false, std::nullopt, square["latitude"].get<double>(),
            square["longitude"].get<double>()));
    }
}

Event createTour(Stage &stage)
{
    const DateTime now = DateTime::now();
    return test::awaitTask(stage.api.createEvent(ownPoint.toLongLong(), QStringLiteral("Tour"), QString(), 2, 3,
        DateTime::fromMicros(now.micros() - 60'000'000, false),
        DateTime::fromMicros(now.micros() + 3'600'000'000LL, false)));
}

const SpendCase spendCases[] = {
    { "SquarePurchase", {},
        [](Stage &stage) {
            const Json territory = test::awaitTask(stage.api.getTerritoryData(oldTown));
            const Json *free = findSquare(territory["adjacentSquares"],
                [](const Json &s) { return s["chat_id"].is_null() && !s.contains("attack_immunity_until"); });
            ASSERT_TRUE(free);
            test::awaitTask(stage.api.addSquare(
                oldTown, (*free)["latitude"].get<double>(), (*free)["longitude"].get<double>()));
        } },
    { "SquareAttack", {},
        [](Stage &stage) {
            const Json territory = test::awaitTask(stage.api.getTerritoryData(oldTown));
            const Json *enemy = findSquare(
                territory["adjacentSquares"], [](const Json &s) { return s.value("is_attackable", false); });
            ASSERT_TRUE(enemy);
            test::awaitTask(stage.api.attackSquare(oldTown, QString::number((*enemy)["id"].get<qint64>())));
        } },
    { "SquareUpgrade", {},
        [](Stage &stage) {
            const Json territory = test::awaitTask(stage.api.getTerritoryData(oldTown));
            const Json *low = findSquare(territory["squares"], [](const Json &s) { return s["level"] == 1; });
            ASSERT_TRUE(low);
            test::awaitTask(stage.api.upgradeSquare(oldTown, QString::number((*low)["id"].get<qint64>())));
        } },
    { "PaidCheckinOnTheMap", useUpFreeCheckins,
        [](Stage &stage) {
            const Json territory = test::awaitTask(stage.api.getTerritoryData(oldTown));
            const Json &square = territory["squares"][0];
            test::awaitTask(stage.api.createCheckin(oldTown, true, std::nullopt, square["latitude"].get<double>(),
                square["longitude"].get<double>()));
        } },
    { "PaidCheckinAtAPoint", useUpFreeCheckins,
        [](Stage &stage) {
            const Point point = test::awaitTask(stage.api.getPointById(ownPoint));
            test::awaitTask(stage.api.createCheckin(
                QString::number(point.chatId), false, ownPoint, point.latitude, point.longitude));
        } },
    { "ChatCreation", {},
        [](Stage &stage) {
            test::awaitTask(stage.api.createChat(
                QStringLiteral("Harbour"), QStringLiteral("#45B7D1"), QStringLiteral("⚓"), 59.4405, 24.755));
        } },
    { "PointCreation", {},
        [](Stage &stage) {
            test::awaitTask(stage.api.createPointOnMap(oldTown, QStringLiteral("Kiosk"), QStringLiteral("Papers"),
                QStringLiteral("🏪"), QStringLiteral("#2196f3"), 59.4372, 24.7453, std::nullopt, std::nullopt,
                std::nullopt, {}, false));
        } },
    { "PointRenewal", {}, [](Stage &stage) { test::awaitTask(stage.api.renewPoint(ownPoint)); } },
    { "EventCreation", {}, [](Stage &stage) { createTour(stage); } },
    { "EventDeletionRefund", [](Stage &stage) { stage.made = QString::number(createTour(stage).id); },
        [](Stage &stage) { test::awaitTask(stage.api.deleteEvent(stage.made)); } },
    { "EventReward",
        [](Stage &stage) {
            stage.made = test::awaitTask(stage.api.generateQRToken(QString::number(createTour(stage).id))).token;
        },
        [](Stage &stage) { test::awaitTask(stage.api.scanEventQR(stage.made)); } },
    { "OwnUsernameChange", {},
        [](Stage &stage) { test::awaitTask(stage.api.updateMyUsername(QStringLiteral("demo_two"))); } },
    // A name shorter than five characters is the paid kind.
    { "ChatUsernameChange",
        [](Stage &stage) { stage.world.charge(-1000, "gift", QStringLiteral("Gift"), std::nullopt); },
        [](Stage &stage) { test::awaitTask(stage.api.updateChatUsername(oldTown, QStringLiteral("otwn"))); } },
    { "AiModerator",
        [](Stage &stage) { stage.world.charge(-1000, "gift", QStringLiteral("Gift"), std::nullopt); },
        [](Stage &stage) {
            test::awaitTask(stage.api.updateChatProfile(oldTown, QStringLiteral("Old Town"), QString(),
                QStringLiteral("#E53935"), std::nullopt, 0, true, true, 0, true));
        } },
};

class JourneyWalletBalance : public test::JourneyFixture, public ::testing::WithParamInterface<SpendCase> {
public:
    // The balance the app-wide holder shows, or -1 while it shows none.
    static qint64 shownBalance(const WalletBloc &wallet)
    {
        const auto *loaded = std::get_if<WalletLoaded>(&wallet.state());
        return loaded ? loaded->wallet.balance : -1;
    }
};

TEST_P(JourneyWalletBalance, TheHeaderFollowsEveryActionThatMovesTolvens)
{
    useLayout(Layout::desktop);
    signIn();
    Stage stage { *sl.get<ApiDataSource>(), world(), {} };
    WalletBloc &wallet = *sl.get<WalletBloc>();
    if (GetParam().prepare) {
        GetParam().prepare(stage);
        ASSERT_FALSE(HasFatalFailure());
        wallet.add(LoadWalletEvent {}); // what the preparation did is not what is tested
    }
    ASSERT_TRUE(waitFor([&] { return shownBalance(wallet) == world().balance(); }))
        << shownBalance(wallet) << " shown, " << world().balance() << " held";
    const qint64 before = world().balance();

    GetParam().act(stage);
    ASSERT_FALSE(HasFatalFailure());
    const qint64 after = world().balance();
    ASSERT_NE(after, before) << "the action moved no Tolvens";
    EXPECT_TRUE(waitFor([&] { return shownBalance(wallet) == after; }, 5000))
        << shownBalance(wallet) << " shown, " << after << " held";
    auto *badge = qobject_cast<QAbstractButton *>(visible(QStringLiteral("walletBalanceBadge")));
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(waitFor([&] { return badge->text().endsWith(QLatin1Char(' ') + QString::number(after)); }))
        << badge->text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Journey, JourneyWalletBalance, ::testing::ValuesIn(spendCases),
    [](const ::testing::TestParamInfo<SpendCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace moxil
