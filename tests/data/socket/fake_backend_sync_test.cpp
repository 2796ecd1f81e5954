// FakeBackend's "/sync" change set, read through the REST client as the synchronisation does.

#include "core/utils/date_time.h"
#include "core/utils/errors.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/http_client.h"
#include "support/backend_test.h"

namespace moxil::test {
namespace {

using nlohmann::json;

// BackendTest provides `backend`, the fake server; `api` sends real HTTP requests to it through
// its own HttpClient.
class FakeBackendSyncTest : public BackendTest {
protected:
    ApiDataSource api{std::make_shared<HttpClient>()};
};

// With no reply configured, the backend answers empty lists and a sync_at taken when the request
// arrives.
TEST_F(FakeBackendSyncTest, AnswersAnEmptyChangeSetStampedNowByDefault)
{
    const DateTime before = DateTime::now().toUtc();
    const json answer = wait(api.syncSince(DateTime::fromMillis(1'700'000'000'000, true)));

    EXPECT_EQ(answer["chats"], json::array());
    EXPECT_EQ(answer["messages"], json::array());
    EXPECT_EQ(answer["deleted_message_ids"], json::array());
    const std::optional<DateTime> syncAt =
        DateTime::parseIso(QString::fromStdString(answer["sync_at"].get<std::string>()));
    ASSERT_TRUE(syncAt);
    EXPECT_TRUE(syncAt->isUtc());
    // sync_at is stamped after `before` was taken, so it may not be earlier, give or take one
    // millisecond.
    EXPECT_GE(syncAt->toMillis(), before.toMillis() - 1);

    const QList<RecordedRequest> requests = backend->requestsTo("GET", QStringLiteral("/sync"));
    ASSERT_EQ(requests.size(), 1);
    // `since` travels as the ISO text of the given UTC instant and decodes back to exactly that
    // text.
    EXPECT_EQ(requests[0].query.queryItemValue(QStringLiteral("since"), QUrl::FullyDecoded),
              DateTime::fromMillis(1'700'000'000'000, true).toIsoString());
}

TEST_F(FakeBackendSyncTest, AnswersTheReplyATestSets)
{
    const json changes = {{"chats", json::array({{{"id", 3}}})},
                          {"messages", json::array()},
                          {"deleted_message_ids", {9}},
                          {"balance", 12},
                          {"sync_at", "2026-01-02T03:04:05.000Z"}};
    // setSyncReply wraps the change set in "data"; syncSince returns the inner object unchanged,
    // extra keys such as balance included.
    backend->setSyncReply({{"data", changes}});
    EXPECT_EQ(wait(api.syncSince(DateTime::now())), changes);

    // A route reply set with reply() takes the place of the sync reply; the 500 status surfaces as
    // HttpError.
    backend->reply("GET", QStringLiteral("/sync"), 500, {{"error", "down"}});
    EXPECT_THROW(wait(api.syncSince(DateTime::now())), HttpError);
}

} // namespace
} // namespace moxil::test
