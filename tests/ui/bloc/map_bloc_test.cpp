// The main map's holder against the REST client over the fake backend and a real cache file.

#include "core/db/database_paths.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/http_client.h"
#include "data/local/local_database.h"
#include "data/repositories/map_repository_impl.h"
#include "domain/usecases/get_map_data_usecase.h"
#include "presentation/bloc/map/map_bloc.h"
#include "support/backend_test.h"
#include "ui/bloc/log_capture.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <functional>
#include <memory>

namespace moxil {
namespace {

using nlohmann::json;

// Builds one chat as the backend sends it. Only the id and name show in describe(), while the
// member count and update time are parameters so that changes the holder must notice can be made
// without changing the printed text.
json chatJson(
    std::int64_t id, const char *name, std::int64_t members = 3, const char *updatedAt = "2026-03-04T05:06:07Z")
{
    return { { "id", id }, { "name", name }, { "owner_id", 9 }, { "member_count", members },
        { "created_at", "2026-01-01T00:00:00Z" }, { "updated_at", updatedAt } };
}

// Every point has the same place, chat and owner, so only the id and name tell two points apart in
// describe() and in the expectations.
json pointJson(std::int64_t id, const char *name)
{
    return { { "id", id }, { "name", name }, { "description", "A place" }, { "latitude", 40.715 },
        { "longitude", -74.0 }, { "chat_id", 1 }, { "owner_id", 9 }, { "created_at", "2026-02-01T00:00:00Z" },
        { "placed_at", "2026-02-01T00:00:00Z" } };
}

// "loading", "error", "initial" or "loaded c[1:Name] p[5:Name]".
QString describe(const MapState &state)
{
    // Lists loaded items in the order the state holds them, so an expected string also checks
    // order. For example, chats 1 Harbour and 2 Park with no points give "loaded
    // c[1:Harbour,2:Park] p[]".
    return std::visit(
        [](const auto &s) -> QString {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, MapInitial>) {
                return QStringLiteral("initial");
            } else if constexpr (std::is_same_v<S, MapLoading>) {
                return QStringLiteral("loading");
            } else if constexpr (std::is_same_v<S, MapError>) {
                return QStringLiteral("error");
            } else {
                QStringList chats;
                for (const Chat &c : s.chats)
                    chats << QStringLiteral("%1:%2").arg(c.id).arg(c.name);
                QStringList points;
                for (const Point &p : s.points)
                    points << QStringLiteral("%1:%2").arg(p.id).arg(p.name);
                return QStringLiteral("loaded c[%1] p[%2]").arg(chats.join(u','), points.join(u','));
            }
        },
        state);
}

// Two areas of the page: the first one every page loads, and one north of it.
const LoadMapDataEvent areaA { { 40.7128, -74.006 }, { 40.7228, -73.996 } };
// Same longitudes as area A, shifted 0.02 degrees north. Its south-west latitude, 40.7328 against
// 40.7128, differs at four decimals, which is the key answer() and server() use to tell the areas
// apart.
const LoadMapDataEvent areaB { { 40.7328, -74.006 }, { 40.7428, -73.996 } };

// The cache key the tests read and write, built from the event's corners through the database's
// own key function. cache() and cachedIds() therefore reach the entry the holder uses for the same
// bounds.
QString keyOf(const LoadMapDataEvent &e)
{
    return LocalDatabase::mapBoundsKey(
        e.southwest.latitude, e.southwest.longitude, e.northeast.latitude, e.northeast.longitude);
}

// Each test gets a new cache file in a temporary directory, a REST stack over the fake backend,
// and a holder whose emitted states are kept as describe() strings and whose finished loads are
// counted.
class MapBlocTest : public test::BackendTest {
protected:
    // What the fake server answers for one area. A status other than 200 makes both the chats and
    // the points request of that area fail.
    struct Area {
        json chats = json::array();
        json points = json::array();
        int status = 200;
    };

    void SetUp() override
    {
        BackendTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // The databases directory is set before LocalDatabase is built, so the cache file is
        // created in this test's temporary directory.
        setDatabasesDirectory(dir.path());
        database = std::make_unique<LocalDatabase>();
        // Waits for init() to finish before any test seeds or reads the cache.
        wait(database->init());
        auto api = std::make_shared<ApiDataSource>(std::make_shared<HttpClient>());
        usecase = std::make_shared<GetMapDataUsecase>(std::make_shared<MapRepositoryImpl>(api));
        backend->route("GET", QStringLiteral("/maps/chats"),
            [this](const test::RecordedRequest &r, const QRegularExpressionMatch &) { return answer(r, "chats"); });
        backend->route("GET", QStringLiteral("/maps/points"),
            [this](const test::RecordedRequest &r, const QRegularExpressionMatch &) {
                // A held request lets other work run first, inside this handler.
                if (hold) {
                    // The hold is moved out and cleared before it runs. A load started inside it
                    // that reaches this route again is then answered normally instead of running
                    // the same hold a second time.
                    auto once = std::move(hold);
                    hold = nullptr;
                    // The reply is computed before once() runs, so this held request carries the
                    // server's data as it was before once() changes it.
                    const test::Reply reply = answer(r, "points");
                    once();
                    return reply;
                }
                return answer(r, "points");
            });
        bloc = makeBloc();
    }

    void TearDown() override
    {
        // The holder goes first because it was built with a reference to the database. The
        // directory is reset so the next test does not inherit this one.
        bloc.reset();
        database.reset();
        setDatabasesDirectory(QString());
        BackendTest::TearDown();
    }

    // The area is told apart by its south-west latitude.
    test::Reply answer(const test::RecordedRequest &request, const char *what)
    {
        // The area is looked up by its south-west latitude with four decimals, for example 40.7328
        // gives "40.7328". An area no test set up is inserted by operator[] as a default Area:
        // empty arrays and status 200.
        const double swLat = request.query.queryItemValue(QStringLiteral("sw_lat")).toDouble();
        const Area &area = areas[QString::number(swLat, 'f', 4)];
        if (area.status != 200)
            return test::Reply::json(area.status, { { "error", "down" } });
        return test::Reply::json(200, { { "data", std::string(what) == "chats" ? area.chats : area.points } });
    }

    // Uses the same key formatting as answer(), so a test's setup changes the entry the route
    // handler reads.
    Area &server(const LoadMapDataEvent &e) { return areas[QString::number(e.southwest.latitude, 'f', 4)]; }

    std::unique_ptr<MapBloc> makeBloc()
    {
        auto made = std::make_unique<MapBloc>(usecase, *database);
        // The holder itself is the context object, so both slots disconnect when freshBloc()
        // replaces the holder.
        QObject::connect(made.get(), &BlocBase::stateChanged, made.get(),
            [this, b = made.get()] { states << describe(b->state()); });
        QObject::connect(made.get(), &MapBloc::loadFinished, made.get(), [this] { ++finished; });
        return made;
    }

    // A new holder has no items in memory from an earlier case. The records are cleared after the
    // swap so nothing from the old holder remains in them.
    void freshBloc()
    {
        bloc = makeBloc();
        states.clear();
        finished = 0;
    }

    // Adds a load and waits until it ended.
    void load(const LoadMapDataEvent &area)
    {
        const int before = finished;
        bloc->add(area);
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished > before; }, 5000)) << states.join(u';').toStdString();
    }

    // Seeds the cache entry directly by turning the JSON into domain objects, as if an earlier
    // load had stored them.
    void cache(const LoadMapDataEvent &area, const json &chats, const json &points)
    {
        QList<Chat> c;
        for (const json &j : chats)
            c << Chat::fromJson(j);
        QList<Point> p;
        for (const json &j : points)
            p << Point::fromJson(j);
        wait(database->setMapCache(keyOf(area), c, p));
    }

    // Opens the cache file over a second SQLite connection and sets every row's fetched_at to now
    // minus ageMs. The busy timeout lets the update wait if LocalDatabase holds a lock. An age of
    // the maximum plus 60000 puts entries one minute past it.
    void ageCacheEntries(std::int64_t ageMs)
    {
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(database->path().toUtf8().constData(), &raw), SQLITE_OK);
        sqlite3_busy_timeout(raw, 5000);
        const QByteArray sql = QStringLiteral("UPDATE map_geo_cache SET fetched_at = %1")
                                   .arg(QDateTime::currentMSecsSinceEpoch() - ageMs)
                                   .toUtf8();
        EXPECT_EQ(sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }

    // The cached answer of an area as "c[ids] p[ids]", or "none".
    QString cachedIds(const LoadMapDataEvent &area)
    {
        // The entry read back is JSON with "chats" and "points" arrays, and only their ids are
        // compared.
        const auto entry = wait(database->getMapCache(keyOf(area)));
        if (!entry)
            return QStringLiteral("none");
        QStringList chats, points;
        for (const json &c : (*entry)["chats"])
            chats << QString::number(c["id"].get<std::int64_t>());
        for (const json &p : (*entry)["points"])
            points << QString::number(p["id"].get<std::int64_t>());
        return QStringLiteral("c[%1] p[%2]").arg(chats.join(u','), points.join(u','));
    }

    QTemporaryDir dir;
    std::unique_ptr<LocalDatabase> database;
    std::shared_ptr<GetMapDataUsecase> usecase;
    std::unique_ptr<MapBloc> bloc;
    QHash<QString, Area> areas;
    std::function<void()> hold;
    QStringList states;
    int finished = 0;
};

// Each case clears the cache, seeds it as the case says, sets the server's answer, builds a fresh
// holder and runs one load of area A. It then compares the emitted states, the cache entry and the
// bounds.
TEST_F(MapBlocTest, TheFirstAnswerComesFromTheCacheThenTheServer)
{
    const json serverChats = json::array({ chatJson(1, "Harbour") });
    const json serverPoints = json::array({ pointJson(5, "Pier") });
    const QString answered = QStringLiteral("loaded c[1:Harbour] p[5:Pier]");
    enum class Cached { none, same, older, empty, stale };
    struct Case {
        const char *name;
        Cached cached;
        int status;
        QStringList expected;
    };
    const Case cases[] = {
        { "nothing cached", Cached::none, 200, { "loading", answered } },
        { "nothing cached, server down", Cached::none, 500, { "loading", "error" } },
        { "cache equal to the answer: no second state", Cached::same, 200, { answered } },
        { "cache behind the answer", Cached::older, 200, { "loaded c[1:Harbour] p[]", answered } },
        { "cache shown, server down", Cached::same, 503, { answered } },
        { "an empty entry is shown", Cached::empty, 200, { "loaded c[] p[]", answered } },
        { "an entry past the maximum age is ignored", Cached::stale, 200, { "loading", answered } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cache is emptied so one case's entry cannot answer the next case's load.
        wait(database->clearAll());
        switch (c.cached) {
        case Cached::none:
            break;
        case Cached::same:
            cache(areaA, serverChats, serverPoints);
            break;
        case Cached::older:
            cache(areaA, serverChats, json::array());
            break;
        case Cached::empty:
            cache(areaA, json::array(), json::array());
            break;
        case Cached::stale:
            cache(areaA, serverChats, json::array());
            ageCacheEntries(LocalDatabase::mapCacheMaxAgeMs + 60000);
            break;
        }
        server(areaA) = { serverChats, serverPoints, c.status };
        freshBloc();

        load(areaA);
        EXPECT_EQ(states, c.expected);
        // The answer is expected in the cache only when the server answered 200. On failure the
        // entry is not checked.
        if (c.status == 200) {
            EXPECT_EQ(cachedIds(areaA), QStringLiteral("c[1] p[5]")) << "the answer is cached";
        }
        // Whichever source produced the loaded state, it carries the bounds of the load's event.
        if (const auto *loaded = std::get_if<MapLoaded>(&bloc->state())) {
            EXPECT_EQ(loaded->bounds.southwest, areaA.southwest);
            EXPECT_EQ(loaded->bounds.northeast, areaA.northeast);
        }
    }
}

// After a first loaded state, later loads emit the memory at once. A failing area then adds
// nothing and caches nothing, though the state takes the new bounds. A successful one appends its
// items after the held ones.
TEST_F(MapBlocTest, OnceShownEveryLoadAnswersFromMemoryAndFailuresEmitNothing)
{
    server(areaA) = { json::array({ chatJson(1, "Harbour") }), json::array({ pointJson(5, "Pier") }) };
    load(areaA);
    states.clear();

    server(areaB).status = 500;
    load(areaB);
    EXPECT_EQ(states, QStringList { "loaded c[1:Harbour] p[5:Pier]" }) << "the memory at once, then nothing";
    const auto &loaded = std::get<MapLoaded>(bloc->state());
    EXPECT_EQ(loaded.bounds.southwest, areaB.southwest) << "the bounds of the load";
    EXPECT_EQ(cachedIds(areaB), QStringLiteral("none"));

    states.clear();
    // Chat 2 is new, so the second state lists Harbour first and Park after it.
    server(areaB) = { json::array({ chatJson(2, "Park") }), json::array() };
    load(areaB);
    EXPECT_EQ(states, (QStringList { "loaded c[1:Harbour] p[5:Pier]", "loaded c[1:Harbour,2:Park] p[5:Pier]" }));
}

// After a first load of two chats and two points, one field is changed on the server and the area
// is reloaded. A second state is expected only when a chat or point differs. A member count,
// update time or favourite flag counts as a difference even though describe() prints the same
// text.
TEST_F(MapBlocTest, ChangedItemsReplaceTheHeldOnesInTheirPlace)
{
    struct Case {
        const char *name;
        std::function<void(Area &)> change;
        QString second; // the state after the reload's answer; empty: none
    };
    const Case cases[] = {
        { "nothing changed", [](Area &) {}, {} },
        { "a chat's name alone", [](Area &a) { a.chats[0]["name"] = "Harbour East"; },
            "loaded c[1:Harbour East,2:Park] p[5:Pier,6:Gate]" },
        { "a chat's member count", [](Area &a) { a.chats[0]["member_count"] = 4; },
            "loaded c[1:Harbour,2:Park] p[5:Pier,6:Gate]" },
        { "a chat's update time", [](Area &a) { a.chats[1]["updated_at"] = "2026-03-05T00:00:00Z"; },
            "loaded c[1:Harbour,2:Park] p[5:Pier,6:Gate]" },
        { "a point's name", [](Area &a) { a.points[0]["name"] = "Old Pier"; },
            "loaded c[1:Harbour,2:Park] p[5:Old Pier,6:Gate]" },
        { "a point's favourite state", [](Area &a) { a.points[1]["is_favorited"] = true; },
            "loaded c[1:Harbour,2:Park] p[5:Pier,6:Gate]" },
        { "the same instant written in another zone",
            [](Area &a) { a.chats[1]["updated_at"] = "2026-03-04T07:06:07+02:00"; }, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server(areaA) = { json::array({ chatJson(1, "Harbour"), chatJson(2, "Park") }),
            json::array({ pointJson(5, "Pier"), pointJson(6, "Gate") }) };
        freshBloc();
        load(areaA);
        states.clear();

        // The change is made in place on the server's Area between the two loads.
        c.change(server(areaA));
        load(areaA);
        QStringList expected { "loaded c[1:Harbour,2:Park] p[5:Pier,6:Gate]" };
        if (!c.second.isEmpty())
            expected << c.second;
        EXPECT_EQ(states, expected);
    }
}

// Area A is reloaded without chat 2, chat 3 and point 6. Chat 3 stays because area B's last answer
// still had it, and it goes only once B's answer drops it too.
TEST_F(MapBlocTest, ItemsMissingFromAFreshAnswerForTheSameAreaAreDropped)
{
    server(areaA) = { json::array({ chatJson(1, "Harbour"), chatJson(2, "Park"), chatJson(3, "Bridge") }),
        json::array({ pointJson(5, "Pier"), pointJson(6, "Gate") }) };
    server(areaB) = { json::array({ chatJson(3, "Bridge") }), json::array() };
    load(areaA);
    load(areaB);
    states.clear();

    // Chat 2 and point 6 are gone; chat 3 left area A but area B still holds it.
    server(areaA) = { json::array({ chatJson(1, "Harbour") }), json::array({ pointJson(5, "Pier") }) };
    load(areaA);
    EXPECT_EQ(states,
        (QStringList {
            "loaded c[1:Harbour,2:Park,3:Bridge] p[5:Pier,6:Gate]", "loaded c[1:Harbour,3:Bridge] p[5:Pier]" }));

    // Gone from B as well: dropped now.
    server(areaB) = { json::array(), json::array() };
    states.clear();
    load(areaB);
    EXPECT_EQ(states.last(), QStringLiteral("loaded c[1:Harbour] p[5:Pier]"));
    // B's empty answer replaces its cache entry rather than removing it, so the entry reads "c[]
    // p[]" and not "none".
    EXPECT_EQ(cachedIds(areaB), QStringLiteral("c[] p[]"));
}

TEST_F(MapBlocTest, AnItemDeletedSinceItWasCachedIsDroppedByTheAnswer)
{
    // The cache holds chat 2, which the server no longer returns, so the cached state shows it and
    // the answer removes it.
    cache(areaA, json::array({ chatJson(1, "Harbour"), chatJson(2, "Park") }), json::array({ pointJson(5, "Pier") }));
    server(areaA) = { json::array({ chatJson(1, "Harbour") }), json::array({ pointJson(5, "Pier") }) };
    load(areaA);
    EXPECT_EQ(states, (QStringList { "loaded c[1:Harbour,2:Park] p[5:Pier]", "loaded c[1:Harbour] p[5:Pier]" }));
}

TEST_F(MapBlocTest, OverlappingLoadsOfTwoAreasBothMerge)
{
    server(areaA) = { json::array({ chatJson(1, "Harbour") }), json::array({ pointJson(5, "Pier") }) };
    server(areaB) = { json::array({ chatJson(2, "Park") }), json::array({ pointJson(6, "Gate") }) };
    // Both loads start before either is answered. Their finishing order is open, so the ids are
    // sorted before they are compared.
    bloc->add(areaA);
    bloc->add(areaB);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 2; }, 5000));
    ASSERT_FALSE(states.isEmpty());
    const auto &loaded = std::get<MapLoaded>(bloc->state());
    QList<std::int64_t> chats, points;
    for (const Chat &c : loaded.chats)
        chats << c.id;
    for (const Point &p : loaded.points)
        points << p.id;
    std::sort(chats.begin(), chats.end());
    std::sort(points.begin(), points.end());
    EXPECT_EQ(chats, (QList<std::int64_t> { 1, 2 }));
    EXPECT_EQ(points, (QList<std::int64_t> { 5, 6 }));
    EXPECT_EQ(cachedIds(areaA), QStringLiteral("c[1] p[5]"));
    EXPECT_EQ(cachedIds(areaB), QStringLiteral("c[2] p[6]"));
}

TEST_F(MapBlocTest, AnAnswerOvertakenByANewerOneForTheSameAreaChangesNothing)
{
    server(areaA)
        = { json::array({ chatJson(1, "Harbour"), chatJson(2, "Park") }), json::array({ pointJson(5, "Pier") }) };
    // The first load's points request waits while a second load of the same area runs to its end against the
    // changed server: chat 2 gone, chat 1 renamed.
    hold = [this] {
        server(areaA) = { json::array({ chatJson(1, "Harbour East") }), json::array({ pointJson(5, "Pier") }) };
        bloc->add(areaA);
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished == 1; }, 5000));
    };
    bloc->add(areaA);
    // The 8000 ms limit leaves room for the 5000 ms wait nested inside the hold.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 2; }, 8000)) << states.join(u';').toStdString();

    EXPECT_EQ(describe(bloc->state()), QStringLiteral("loaded c[1:Harbour East] p[5:Pier]"));
    EXPECT_EQ(states.last(), QStringLiteral("loaded c[1:Harbour East] p[5:Pier]"));
    // The overtaken first answer, with chats 1 and 2, neither shows chat 2 again nor rewrites the
    // cache.
    EXPECT_EQ(cachedIds(areaA), QStringLiteral("c[1] p[5]"));
}

TEST_F(MapBlocTest, AClosedHolderEmitsNothingMore)
{
    server(areaA) = { json::array({ chatJson(1, "Harbour") }), json::array() };
    // close() comes right after add(). The load still reports finished, but nothing from the
    // server is shown or stored.
    bloc->add(areaA);
    bloc->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 1; }, 5000));
    // The cache may answer before close(); the server's answer is not merged, shown or cached after it.
    EXPECT_TRUE(states.filter(QStringLiteral("loaded")).isEmpty()) << states.join(u';').toStdString();
    EXPECT_EQ(cachedIds(areaA), QStringLiteral("none"));

    // A second add() after close() is given one pass of the event loop. Neither the finished count
    // nor the request count may change.
    const auto requests = backend->requests().size();
    bloc->add(areaA);
    QCoreApplication::processEvents();
    EXPECT_EQ(finished, 1) << "a closed holder starts no load";
    EXPECT_EQ(backend->requests().size(), requests) << "nor asks the server";
}

// Bounds updates and go-to-location events produce no state and no request. The holder stays
// initial.
TEST_F(MapBlocTest, TheIgnoredEventsDoNothing)
{
    bloc->add(UpdateMapBoundsEvent {});
    bloc->add(GoToCurrentLocationEvent {});
    EXPECT_TRUE(states.isEmpty());
    EXPECT_TRUE(bloc->is<MapInitial>());
    EXPECT_TRUE(backend->requests().isEmpty());
}

} // namespace
} // namespace moxil
