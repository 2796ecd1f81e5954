// moxil-devserver answers the point creation and editing pages with the demo account: the permission and cost
// of a picked square with its refusals, the creation, the editor's save, username (taken, changed, reserved and
// restored) and deletion.

#include "core/utils/errors.h"
#include "data/datasources/remote/api_data_source.h"

#include "devserver_fixture.h"

#include <gtest/gtest.h>

namespace moxil {
namespace {

using test::awaitTask;

using test::refusal;

// Each test gets a fresh server with the demo user signed in.
class DevServerPointEditTest : public test::DevServerFixture { };

TEST_F(DevServerPointEditTest, APickIsAllowedOnlyOnTheChatsOwnSquares)
{
    // Town Hall Square lies on a square of the Old Town chat, which the demo user belongs to.
    const auto allowed = awaitTask(api->checkPointPermissions(QStringLiteral("11"), 0, 59.4372, 24.7453));
    // The defaults are the opposite of what is expected, so a missing key fails the check instead
    // of passing it.
    EXPECT_EQ(allowed.value("allowed", false), true);
    EXPECT_GE(allowed.value("base_cost", 0), 1);
    const auto elsewhere = awaitTask(api->checkPointPermissions(QStringLiteral("12"), 0, 59.4372, 24.7453));
    EXPECT_EQ(elsewhere.value("allowed", true), false);
    EXPECT_FALSE(elsewhere.value("reason", std::string()).empty());
}

TEST_F(DevServerPointEditTest, ThePointIsCreatedEditedRenamedAndDeleted)
{
    // Compared as the exact text, not a substring.
    EXPECT_EQ(
        refusal(api->createPointOnMap(QStringLiteral("11"), QStringLiteral("verify"), QString(), QStringLiteral("📍"),
            QStringLiteral("#ff5722"), 59.4372, 24.7453, std::nullopt, std::nullopt, std::nullopt, {}, false)),
        "email_not_verified");
    const Point created = awaitTask(api->createPointOnMap(QStringLiteral("11"), QStringLiteral("Kiosk"),
        QStringLiteral("Papers"), QStringLiteral("🏪"), QStringLiteral("#2196f3"), 59.4372, 24.7453,
        QStringLiteral("+372 1"), std::nullopt, std::nullopt, { QStringLiteral("#news") }, true));
    EXPECT_EQ(created.name, QStringLiteral("Kiosk"));
    EXPECT_EQ(created.tags, QStringList { QStringLiteral("#news") });
    const QString id = QString::number(created.id);
    const auto points = awaitTask(api->getPointsByChatId(QStringLiteral("11")));
    EXPECT_TRUE(std::any_of(points.begin(), points.end(), [&](const Point &p) { return p.id == created.id; }));

    // A partial body: only the fields it sets are sent, and an empty "phone" clears it, as the
    // check on updated.phone shows.
    ApiDataSource::Body body;
    body["name"] = "Kiosk 2";
    body["phone"] = "";
    const Point updated = awaitTask(api->updatePoint(id, body));
    EXPECT_EQ(updated.name, QStringLiteral("Kiosk 2"));
    EXPECT_FALSE(updated.phone.has_value());

    EXPECT_NE(
        refusal(api->changePointUsername(id, QStringLiteral("raekoja"))).find("already taken"), std::string::npos);
    awaitTask(api->changePointUsername(id, QStringLiteral("kiosk_one")));
    awaitTask(api->changePointUsername(id, QStringLiteral("kiosk_two")));
    const auto history = awaitTask(api->getPointUsernameHistory(id));
    // After two renames only the released name kiosk_one is in the history; it holds exactly one
    // entry.
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].value("username", std::string()), "kiosk_one");
    const Point restored = awaitTask(api->restorePointUsername(id, QStringLiteral("kiosk_one")));
    EXPECT_EQ(restored.username, QStringLiteral("kiosk_one"));
    // A base cost below 1 or missing (read as 0) fails.
    EXPECT_GE(awaitTask(api->getPointBaseCost(id)).value("base_cost", 0), 1);

    awaitTask(api->deletePoint(id));
    // A second delete of the same id is refused, showing that the first one removed the point.
    EXPECT_EQ(refusal(api->deletePoint(id)), "Point not found");
}

} // namespace
} // namespace moxil
