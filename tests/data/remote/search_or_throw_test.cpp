// The universal search for screens that tell a failure from "nothing found": the same request as the
// lenient search, with every failure reaching the caller.

#include "operations_test_support.h"

#include "data/repositories/search_repository_impl.h"

using namespace moxil;
using namespace moxil::test;
using nlohmann::json;

namespace {

class SearchOrThrowTest : public OperationsTest {
protected:
    // The repository is used directly so that searchOrThrow and the lenient search run on one
    // instance against the same replies.
    SearchRepositoryImpl repository { api };
};

} // namespace

// A 200 reply's chats are returned, and exactly one GET /search is sent for the call.
TEST_F(SearchOrThrowTest, AnswersTheHitsOfASuccessfulReply)
{
    storeToken(QStringLiteral("a.b.c"));
    backend->reply("GET", QStringLiteral("/search"), 200,
        { { "chats", { { { "id", 11 }, { "name", "Old Town" }, { "username", "oldtown" } } } },
            { "users", json::array() }, { "points", json::array() } });
    const SearchResultDto result = wait(repository.searchOrThrow(QStringLiteral("old")));
    ASSERT_EQ(result.chats.size(), 1);
    EXPECT_EQ(result.chats[0].id, 11);
    EXPECT_EQ(backend->requestsTo("GET", QStringLiteral("/search")).size(), 1);
}

// For each failing reply, searchOrThrow must throw while search on the same reply returns no
// chats, and the token stays stored throughout.
TEST_F(SearchOrThrowTest, EveryFailureReachesTheCallerWhileTheLenientSearchFindsNothing)
{
    storeToken(QStringLiteral("a.b.c"));
    const Reply replies[] = {
        Reply::json(500, { { "error", "boom" } }),
        Reply::json(401, { { "error", "Unauthorized" } }),
        Reply::json(200, json::array({ { { "id", 1 } } })),
        Reply::raw(200, "not json"),
    };
    for (const Reply &reply : replies) {
        SCOPED_TRACE(reply.body.toStdString());
        backend->reply("GET", QStringLiteral("/search"), reply);
        EXPECT_ANY_THROW(wait(repository.searchOrThrow(QStringLiteral("cafe"))));
        EXPECT_TRUE(wait(repository.search(QStringLiteral("cafe"))).chats.isEmpty());
        EXPECT_EQ(storedToken(), QStringLiteral("a.b.c"));
    }
    // A failed connection to a port where nothing is expected to listen also reaches the caller as
    // an exception.
    qputenv("MOXIL_API_BASE_URL", "http://127.0.0.1:1/api");
    EXPECT_ANY_THROW(wait(repository.searchOrThrow(QStringLiteral("cafe"))));
}
