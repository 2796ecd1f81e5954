// The use cases that do more than forward, over the real repositories and the fake backend, and the
// universal search with its own network access.

#include "operations_test_support.h"

#include "data/repositories/chat_repository_impl.h"
#include "data/repositories/checkin_repository_impl.h"
#include "data/repositories/map_repository_impl.h"
#include "data/repositories/search_repository_impl.h"
#include "domain/usecases/checkin_usecase.h"
#include "domain/usecases/create_chat_usecase.h"
#include "domain/usecases/get_map_data_usecase.h"
#include "domain/usecases/manage_territory_usecase.h"
#include "domain/usecases/universal_search_usecase.h"

using namespace moxil;
using namespace moxil::test;
using nlohmann::json;

namespace {

// The fixture adds nothing to OperationsTest. The use cases run over real repositories on the
// base's api and fake backend.
class UsecaseTest : public OperationsTest {};

// The map test only checks that both map requests carry the same raw query built from these two
// corners, not what that query holds.
const GeoPoint northeast{55.8, 37.7};
const GeoPoint southwest{55.0, 37.0};

} // namespace

// The use case takes no description or kind. The body must still hold a "description" key set to
// null, and contains() is checked separately because a null value and a missing key are different
// wire forms.
TEST_F(UsecaseTest, CreateChatIsAlwaysAMapChatWithoutDescription)
{
    CreateChatUsecase usecase(std::make_shared<ChatRepositoryImpl>(api));
    backend->reply("POST", QStringLiteral("/chats"), 201, {{"data", chatJson(9)}});
    EXPECT_EQ(wait(usecase.execute("Cafe", "#FF0000", "☕", 55.755, 37.615)).id, 9);
    const auto &body = backend->lastRequest().body;
    EXPECT_TRUE(body["description"].is_null());
    EXPECT_TRUE(body.contains("description"));
    EXPECT_EQ(body["type"], 0);

    // The repository drops a description and a kind it is given.
    ChatRepositoryImpl repository(api);
    // Passing directType and a description straight to the repository still yields a null
    // description and type 0, so the repository itself drops them.
    wait(repository.createChat("Cafe", QStringLiteral("about"), "#FF0000", "☕", Chat::directType, 1, 2));
    EXPECT_TRUE(backend->lastRequest().body["description"].is_null());
    EXPECT_EQ(backend->lastRequest().body["type"], 0);
}

TEST_F(UsecaseTest, MapDataLoadsChatsThenPoints)
{
    GetMapDataUsecase usecase(std::make_shared<MapRepositoryImpl>(api));
    backend->reply("GET", QStringLiteral("/maps/chats"), 200, {{"data", {chatJson(1), chatJson(2)}}});
    backend->reply("GET", QStringLiteral("/maps/points"), 200, {{"data", {pointJson(5)}}});
    const MapData data = wait(usecase.execute(northeast, southwest));
    ASSERT_EQ(data.chats.size(), 2);
    EXPECT_EQ(data.chats.at(1).id, 2);
    ASSERT_EQ(data.points.size(), 1);
    EXPECT_EQ(data.points.at(0).id, 5);
    // Exactly two requests are sent, chats first and then points, and they share one query string.
    ASSERT_EQ(backend->requests().size(), 2);
    EXPECT_EQ(backend->requests().at(0).path, QStringLiteral("/maps/chats"));
    EXPECT_EQ(backend->requests().at(1).path, QStringLiteral("/maps/points"));
    EXPECT_EQ(backend->requests().at(1).rawQuery, backend->requests().at(0).rawQuery);

    // A failed points request fails the whole call.
    backend->reply("GET", QStringLiteral("/maps/points"), 500, {{"error", "boom"}});
    // The chats reply from above still succeeds, but the 500 on points fails the whole call as an
    // HttpError with that status, with no partial MapData.
    EXPECT_EQ(failureOf<HttpError>(usecase.execute(northeast, southwest)).statusCode(), 500);

    // A failed chats request ends the call before the points are asked for.
    backend->clearRequests();
    // The bare number 7 cannot be read as a chat, so the call fails with FormatError, and the
    // points path is never requested.
    backend->reply("GET", QStringLiteral("/maps/chats"), 200, {{"data", {chatJson(1), 7}}});
    failureOf<FormatError>(usecase.execute(northeast, southwest));
    ASSERT_EQ(backend->requests().size(), 1);
    EXPECT_EQ(backend->requests().at(0).path, QStringLiteral("/maps/chats"));
}

// The attack reply's "won" field is discarded. Refusals with an "error" text become ApiError, and
// an error body without that text stays an HttpError.
TEST_F(UsecaseTest, TerritoryChangesDropTheAnswerAndPassRefusals)
{
    ManageTerritoryUsecase usecase(std::make_shared<ChatRepositoryImpl>(api));
    backend->reply("POST", QStringLiteral("/chats/7/squares/s-1/attack"), 200, {{"data", {{"won", true}}}});
    wait(usecase.attackSquare(QStringLiteral("7"), QStringLiteral("s-1")));
    EXPECT_EQ(backend->lastRequest().path, QStringLiteral("/chats/7/squares/s-1/attack"));

    backend->reply("POST", QStringLiteral("/chats/7/squares"), 402, {{"error", "insufficient funds"}});
    EXPECT_EQ(failureOf<ApiError>(usecase.addSquare(QStringLiteral("7"), 1, 2)).message(),
              QStringLiteral("insufficient funds"));
    // Upgrading uses PUT under /routing/chat/ rather than the /chats/ prefix used for attack and
    // add.
    backend->reply("PUT", QStringLiteral("/routing/chat/7/squares/s-1/upgrade"), 500, json::object());
    EXPECT_EQ(failureOf<HttpError>(usecase.upgradeSquare(QStringLiteral("7"), QStringLiteral("s-1"))).statusCode(), 500);

    // Territory data is looked up by the name "cafe" and handed back as the raw "data" object.
    const json territory = {{"chat", chatJson(7)}, {"squares", json::array()}, {"adjacentSquares", json::array()}};
    backend->reply("GET", QStringLiteral("/routing/chat/cafe/territory"), 200, {{"data", territory}});
    EXPECT_EQ(wait(usecase.getTerritoryData(QStringLiteral("cafe"))), territory);
}

TEST_F(UsecaseTest, CheckinNeverNamesAPoint)
{
    CheckinUsecase usecase(std::make_shared<CheckinRepositoryImpl>(api));
    backend->reply("POST", QStringLiteral("/checkins"), 200, {{"data", {{"checkin", {{"id", 1}}}, {"daily_count", 1}}}});
    // The chat id is sent as the string "7", and the notify flag goes out as notify_chat. The body
    // is checked field by field in order.
    const CheckinResult result = wait(usecase.performCheckin(QStringLiteral("7"), true, 55.75, 37.5));
    EXPECT_EQ(result.dailyCount, 1);
    expectWire(backend->lastRequest(),
               {"POST", "/checkins", {},
                ordered({{"chat_id", "7"}, {"latitude", 55.75}, {"longitude", 37.5}, {"notify_chat", true}})});
    // The use case is given no point, so the body must have no point_id key at all.
    EXPECT_FALSE(backend->lastRequest().body.contains("point_id"));
}

class SearchTest : public OperationsTest {
protected:
    // The use case is built over a real SearchRepositoryImpl on the fixture's api.
    UniversalSearchUsecase search{std::make_shared<SearchRepositoryImpl>(api)};
};

TEST_F(SearchTest, ShortQueriesSendNothing)
{
    // The empty string, "a" and "Ж" are each at most one character long. Each gives an empty
    // result without sending a request.
    for (const QString &query : {QString(), QStringLiteral("a"), QStringLiteral("Ж")}) {
        const SearchResultDto result = wait(search.call(query));
        EXPECT_TRUE(result.chats.isEmpty() && result.users.isEmpty() && result.points.isEmpty());
    }
    EXPECT_TRUE(backend->requests().isEmpty());

    backend->reply("GET", QStringLiteral("/search"), 200, json::object());
    // Two spaces pass the length check untrimmed and are sent as is. An empty JSON object still
    // reads as an empty result.
    wait(search.call(QStringLiteral("  ")));
    ASSERT_EQ(backend->requests().size(), 1);
    EXPECT_EQ(backend->lastRequest().query.queryItems(QUrl::FullyDecoded),
              (QList<QPair<QString, QString>>{{"q", "  "}, {"type", "all"}}));
    // No token was stored in this test, so the request goes without an Authorization header.
    EXPECT_FALSE(backend->lastRequest().header("Authorization").has_value());
}

TEST_F(SearchTest, ReadsTheBodyAndKeepsTenHitsOfEachKind)
{
    storeToken(QStringLiteral("a.b.c"));
    json chats = json::array();
    // The twelfth chat is a bare number past the first ten. The result still holds exactly ten
    // chats, ids 1 to 10.
    for (int i = 1; i <= 15; ++i)
        chats.push_back(i == 12 ? json(5) : json({{"id", i}, {"name", "Chat"}}));
    // Users carrying only an id are accepted, and a missing "points" key reads as no points.
    const json users = {{{"id", 1}, {"username", "ann"}, {"reputation_score", 120}}, {{"id", 2}}, {{"id", 3}}};
    backend->reply("GET", QStringLiteral("/search"), 200, {{"chats", chats}, {"users", users}});

    const SearchResultDto result = wait(search.call(QStringLiteral("caf")));
    EXPECT_EQ(result.chats.size(), 10);
    EXPECT_EQ(result.chats.at(9).id, 10);
    EXPECT_EQ(result.users.size(), 3);
    EXPECT_EQ(result.users.at(0).reputationScore, 120);
    EXPECT_TRUE(result.points.isEmpty());
    EXPECT_EQ(backend->lastRequest().bearerToken(), QStringLiteral("a.b.c"));
}

TEST_F(SearchTest, FailuresGiveTheEmptyResultAndKeepTheToken)
{
    storeToken(QStringLiteral("a.b.c"));
    // A refusal, a server error with a plausible body, a user without an id, a top-level array,
    // text that is not JSON and an empty body each give the empty result.
    const Reply replies[] = {
        Reply::json(401, {{"error", "Unauthorized"}}),
        Reply::json(500, {{"chats", {{{"id", 1}}}}}),
        Reply::json(200, {{"users", {{{"username", "no id"}}}}}),
        Reply::json(200, json::array({{{"id", 1}}})),
        Reply::raw(200, "not json"),
        Reply::empty(200),
    };
    for (const Reply &reply : replies) {
        SCOPED_TRACE(reply.body.toStdString());
        backend->reply("GET", QStringLiteral("/search"), reply);
        const SearchResultDto result = wait(search.call(QStringLiteral("cafe")));
        EXPECT_TRUE(result.chats.isEmpty() && result.users.isEmpty() && result.points.isEmpty());
        // Even the 401 leaves the stored token in place.
        EXPECT_EQ(storedToken(), QStringLiteral("a.b.c"));
    }

    // No server at all.
    qputenv("MOXIL_API_BASE_URL", "http://127.0.0.1:1/api");
    // Nothing is expected to listen on port 1 locally, so this covers a failed connection.
    EXPECT_TRUE(wait(search.call(QStringLiteral("cafe"))).chats.isEmpty());
}
