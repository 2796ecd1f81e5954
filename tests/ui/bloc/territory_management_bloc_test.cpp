// A chat's territory holder against the REST client over the fake backend, and the square reader.

#include "core/utils/errors.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/http_client.h"
#include "data/repositories/chat_repository_impl.h"
#include "domain/usecases/manage_territory_usecase.h"
#include "presentation/bloc/territory/territory_management_bloc.h"
#include "support/backend_test.h"
#include "support/held_wall_clock.h"
#include "ui/bloc/log_capture.h"

#include <QTest>

#include <functional>
#include <memory>

namespace moxil {
namespace {

using nlohmann::json;

// Tests TerritoryManagementBloc against a fake backend reached through a real HttpClient,
// ApiDataSource, ChatRepositoryImpl and ManageTerritoryUsecase, and tests TerritorySquare's JSON
// reading and its add and immunity checks directly. The fixture registers a good territory reply
// in SetUp, builds the holder for chat "42", and records every emitted state as a short text
// through describe, so tests compare whole state sequences as string lists. Tests register replies
// with backend->reply before sending events, then wait with settle or qWaitFor because the
// requests finish asynchronously. These paths must match what the client requests for chat 42; the
// upgrade path has a different prefix from the other three.
const QString territoryPath = QStringLiteral("/chats/42/territory");
const QString attackPath = QStringLiteral("/chats/42/squares/s2/attack");
const QString upgradePath = QStringLiteral("/routing/chat/42/squares/s1/upgrade");
const QString addPath = QStringLiteral("/chats/42/squares");

// Builds a square's JSON centred at lat and lng; with withVertices it adds a two-point outline
// shifted 0.005 each way, so 50.505 gives corners at 50.5 and 50.51. The merge tests use whether
// an outline is present to decide which square keeps a grid cell.
json square(const char *id, double lat, double lng, bool withVertices = true)
{
    json s = { { "id", id }, { "latitude", lat }, { "longitude", lng } };
    if (withVertices)
        s["vertices"]
            = json::array({ json::array({ lat - 0.005, lng - 0.005 }), json::array({ lat + 0.005, lng + 0.005 }) });
    return s;
}

json chat()
{
    return { { "id", 42 }, { "name", "Harbour" }, { "owner_id", 9 }, { "created_at", "2026-01-01T00:00:00Z" },
        { "updated_at", "2026-01-02T00:00:00Z" } };
}

// One owned square s1 and two adjacent ones: s2 belongs to chat 7 and is attackable, s3 is free.
// Their latitudes are 0.01 apart, so each lies in its own cell and a load lists them as s1,s2,s3.
json territory()
{
    json own1 = square("s1", 50.505, 30.515);
    own1["is_owned"] = true;
    own1["chat_id"] = 42;
    json enemy = square("s2", 50.515, 30.515);
    enemy["is_adjacent"] = true;
    enemy["is_attackable"] = true;
    enemy["chat_id"] = 7;
    json free = square("s3", 50.495, 30.515);
    free["is_adjacent"] = true;
    return { { "data",
        { { "chat", chat() }, { "squares", json::array({ own1 }) },
            { "adjacentSquares", json::array({ enemy, free }) } } } };
}

// Joins the ids with commas, writing "?" for a square with no id; an empty list gives an empty
// string, which is why an empty load reads "loaded []".
QString ids(const QList<TerritorySquare> &squares)
{
    QStringList result;
    for (const TerritorySquare &s : squares)
        result << s.id.value_or(QStringLiteral("?"));
    return result.join(u',');
}

// "loading", "error <message>", "loaded [ids] selected <id|none> funds <0|1>".
QString describe(const TerritoryManagementState &state)
{
    // The placeholder selection has no id, so it is shown as "placeholder"; the funds flag is
    // printed as 0 or 1 through int.
    return std::visit(
        [](const auto &s) -> QString {
            using S = std::decay_t<decltype(s)>;
            // The final else must compile for every remaining alternative, so each one has to
            // provide squares, selectedSquare and showInsufficientFundsDialog.
            if constexpr (std::is_same_v<S, TerritoryManagementInitial>)
                return QStringLiteral("initial");
            else if constexpr (std::is_same_v<S, TerritoryManagementLoading>)
                return QStringLiteral("loading");
            else if constexpr (std::is_same_v<S, TerritoryManagementError>)
                return QStringLiteral("error ") + s.message;
            else
                return QStringLiteral("loaded [%1] selected %2 funds %3")
                    .arg(ids(s.squares),
                        s.selectedSquare ? s.selectedSquare->id.value_or(QStringLiteral("placeholder"))
                                         : QStringLiteral("none"))
                    .arg(int(s.showInsufficientFundsDialog));
        },
        state);
}

// Each test gets a fresh fake backend, use case and holder; states collects the described form of
// every state the holder emits, in order.
class TerritoryBlocTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // BackendTest::SetUp must run first, so the client sends its requests to the fake backend
        // that it starts.
        auto api = std::make_shared<ApiDataSource>(std::make_shared<HttpClient>());
        usecase = std::make_shared<ManageTerritoryUsecase>(std::make_shared<ChatRepositoryImpl>(api));
        // Registered before the holder exists. Tests replace it by registering another reply for
        // the same method and path, and the table test relies on the later registration being the
        // one served.
        backend->reply("GET", territoryPath, 200, territory());
        bloc = makeBloc();
    }

    void TearDown() override
    {
        // The holder is destroyed before the base tear-down, so it ends while the fake backend
        // still exists.
        bloc.reset();
        BackendTest::TearDown();
    }

    std::unique_ptr<TerritoryManagementBloc> makeBloc()
    {
        auto made = std::make_unique<TerritoryManagementBloc>(QStringLiteral("42"), usecase);
        // The holder is also the connection's context, so the slot is dropped when the holder is
        // destroyed and the captured raw pointer b is never used after that. Emissions made
        // synchronously inside add are recorded as well.
        QObject::connect(made.get(), &BlocBase::stateChanged, made.get(),
            [this, b = made.get()] { states << describe(b->state()); });
        return made;
    }

    // Waits until the holder left the loading state.
    void settle()
    {
        // Spins the event loop for up to 5000 ms. Waiting only works because add switches to
        // loading synchronously, so an earlier loaded or error state cannot end the wait early. On
        // timeout the recorded states are printed, joined by ';'.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !bloc->is<TerritoryManagementLoading>() && !bloc->is<TerritoryManagementInitial>(); }, 5000))
            << states.join(u';').toStdString();
    }

    void loadAndSettle()
    {
        bloc->add(LoadTerritoryDataEvent {});
        settle();
    }

    // std::get throws std::bad_variant_access if the holder is not in the loaded state, so call it
    // only after a successful load.
    const TerritoryManagementLoaded &loaded() { return std::get<TerritoryManagementLoaded>(bloc->state()); }

    // Compares the optional id with the Latin-1 text. If no square matches, it records a non-fatal
    // failure and returns a default square, so the test keeps running.
    TerritorySquare squareById(const char *id)
    {
        for (const TerritorySquare &s : loaded().squares) {
            if (s.id == QString::fromLatin1(id))
                return s;
        }
        ADD_FAILURE() << "no square " << id;
        return {};
    }

    std::shared_ptr<ManageTerritoryUsecase> usecase;
    std::unique_ptr<TerritoryManagementBloc> bloc;
    QStringList states;
};

// Every case reuses one holder; each reload has to replace the previous result, whether that
// result was loaded or an error.
TEST_F(TerritoryBlocTest, LoadsTheTerritoryOrFailsWholly)
{
    const QString loadedAll = QStringLiteral("loaded [s1,s2,s3] selected none funds 0");
    struct Case {
        const char *name;
        std::function<void(json &)> change; // on the "data" object
        QString expected; // the state after the load; "error" matches any error
    };
    // An error case means one wrong-typed field fails the whole load. Unknown keys are ignored,
    // and unreadable or non-text dates become absent values instead of errors.
    const Case cases[] = {
        { "the reply as sent", [](json &) {}, loadedAll },
        { "no square lists", [](json &d) { d.erase("squares"), d.erase("adjacentSquares"); },
            "loaded [] selected none funds 0" },
        { "null square lists", [](json &d) { d["squares"] = nullptr, d["adjacentSquares"] = nullptr; },
            "loaded [] selected none funds 0" },
        { "no chat", [](json &d) { d.erase("chat"); }, "error" },
        { "a chat that is not an object", [](json &d) { d["chat"] = "Harbour"; }, "error" },
        { "a list element that is not an object", [](json &d) { d["adjacentSquares"].push_back(5); }, "error" },
        { "a list that is not a list", [](json &d) { d["squares"] = json::object(); }, "error" },
        { "a level as text", [](json &d) { d["squares"][0]["level"] = "2"; }, "error" },
        { "a level as a real", [](json &d) { d["squares"][0]["level"] = 2.0; }, "error" },
        { "a flag as text", [](json &d) { d["adjacentSquares"][0]["is_attackable"] = "yes"; }, "error" },
        { "a chat name as a number", [](json &d) { d["squares"][0]["chat_name"] = 5; }, "error" },
        { "a vertex with text", [](json &d) { d["squares"][0]["vertices"][0][1] = "x"; }, "error" },
        { "vertices as one list of numbers",
            [](json &d) {
                // The vertices must be a list of coordinate pairs; a flat list of numbers fails
                // the load.
                d["squares"][0]["vertices"] = json::array({ 1, 2 });
            },
            "error" },
        { "no latitude", [](json &d) { d["squares"][0].erase("latitude"); }, "error" },
        { "a check-in count as text", [](json &d) { d["squares"][0]["checkin_count"] = "3"; }, "error" },
        { "unknown keys", [](json &d) { d["squares"][0]["active_attack_id"] = "a9"; }, loadedAll },
        { "an unreadable date is no date", [](json &d) { d["squares"][0]["attack_immunity_until"] = "soon"; },
            loadedAll },
        { "a date that is not text is no date", [](json &d) { d["squares"][0]["last_checkin"] = 17; }, loadedAll },
    };
    // Clearing states for each case makes the two expected entries exactly the load's loading and
    // its result; ASSERT_EQ stops the test at the first case that emits more or fewer.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        json reply = territory();
        c.change(reply["data"]);
        backend->reply("GET", territoryPath, 200, reply);
        states.clear();
        loadAndSettle();
        ASSERT_EQ(states.size(), 2);
        EXPECT_EQ(states[0], QStringLiteral("loading"));
        // "error" is a sentinel: only the state kind is checked, not the message.
        if (c.expected == QStringLiteral("error"))
            EXPECT_TRUE(bloc->is<TerritoryManagementError>()) << states[1].toStdString();
        else
            EXPECT_EQ(states[1], c.expected);
    }

    // A failed request: the error carries the client's text for it.
    backend->reply("GET", territoryPath, 500, json { { "message", "boom" } });
    // A 500 reply goes through the client's failure path, and the test expects an error with
    // non-empty text rather than an exception.
    loadAndSettle();
    ASSERT_TRUE(bloc->is<TerritoryManagementError>());
    EXPECT_FALSE(std::get<TerritoryManagementError>(bloc->state()).message.isEmpty());
    // The retry loads again.
    backend->reply("GET", territoryPath, 200, territory());
    // A load from the error state goes back to loading and then loaded.
    loadAndSettle();
    EXPECT_EQ(describe(bloc->state()), loadedAll);
}

// fromJson is called directly; the fixture's holder plays no part here.
TEST_F(TerritoryBlocTest, ReadsASquaresKeysWithTheirFallbacks)
{
    // An integer latitude of 50 is read as the double 50.0. A missing level defaults to 1, a
    // missing check-in count to 0, missing flags to false, and missing dates to absent.
    const TerritorySquare bare = TerritorySquare::fromJson(json { { "latitude", 50 }, { "longitude", 30.5 } });
    EXPECT_FALSE(bare.id.has_value());
    EXPECT_EQ(bare.latitude, 50.0);
    EXPECT_EQ(bare.level, 1);
    EXPECT_EQ(bare.checkinCount, 0);
    EXPECT_FALSE(bare.chatId.has_value());
    EXPECT_TRUE(bare.vertices.isEmpty());
    EXPECT_FALSE(bare.isOwned || bare.isAdjacent || bare.isAttackable || bare.isUnderAttack);
    EXPECT_FALSE(bare.attackImmunityUntil || bare.activeAttackExpiresAt || bare.lastCheckin);

    // The numeric id 17 and chat_id 42 are read as the texts "17" and "42".
    const TerritorySquare full
        = TerritorySquare::fromJson(json { { "id", 17 }, { "latitude", 50.505 }, { "longitude", 30.515 },
            { "level", 3 }, { "chat_id", 42 }, { "chat_name", "Harbour" }, { "chat_color", "#FF0000" },
            { "chat_icon", "⚓" }, { "vertices", json::array({ json::array({ 50.5, 30.51 }) }) },
            { "is_under_attack", true }, { "active_attack_expires_at", "2026-03-04T05:06:07.123456Z" },
            { "last_checkin", "2026-03-04T05:06:07" }, { "checkin_count", 4 } });
    EXPECT_EQ(full.id, QStringLiteral("17"));
    EXPECT_EQ(full.chatId, QStringLiteral("42"));
    EXPECT_EQ(full.level, 3);
    EXPECT_EQ(full.chatIcon, QStringLiteral("⚓"));
    EXPECT_EQ(full.vertices, (QList<QList<double>> { { 50.5, 30.51 } }));
    // A remainder of 123456 shows that all six fractional digits of ".123456Z" are kept to the
    // microsecond.
    ASSERT_TRUE(full.activeAttackExpiresAt.has_value());
    EXPECT_TRUE(full.activeAttackExpiresAt->isUtc()) << "a UTC time stays UTC";
    EXPECT_EQ(full.activeAttackExpiresAt->micros() % 1000000, 123456);
    ASSERT_TRUE(full.lastCheckin.has_value());
    // A time with no zone suffix is not marked as UTC.
    EXPECT_FALSE(full.lastCheckin->isUtc());
    EXPECT_EQ(full.checkinCount, 4);

    // A null latitude and a non-object input both throw FormatError instead of falling back to a
    // default.
    EXPECT_THROW(TerritorySquare::fromJson(json { { "latitude", nullptr }, { "longitude", 1 } }), FormatError);
    EXPECT_THROW(TerritorySquare::fromJson(json::array()), FormatError);
}

// Squares are keyed by a grid cell of about 0.01 degrees. In these cases an own square with an
// outline keeps its cell against a neighbour, a square without an outline yields to a later one
// with an outline, which takes the earlier one's position in the list, and a later own square
// replaces an earlier own square in place.
TEST_F(TerritoryBlocTest, MergesOwnAndNeighbouringSquaresByGridCell)
{
    struct Case {
        const char *name;
        json own;
        json adjacent;
        QString expected; // ids in order
        QString survivorHasVertices = QStringLiteral("");
    };
    const Case cases[] = {
        { "own without outline, neighbour with one: the neighbour in the own place",
            json::array({ square("a", 50.505, 30.515, false), square("o", 50.515, 30.515) }),
            json::array({ square("b", 50.505, 30.515) }), "b,o" },
        { "own with outline wins", json::array({ square("a", 50.505, 30.515) }),
            json::array({ square("b", 50.505, 30.515) }), "a" },
        { "neither with an outline: the own stays", json::array({ square("a", 50.505, 30.515, false) }),
            json::array({ square("b", 50.505, 30.515, false) }), "a" },
        { "two neighbours, the first with an outline", json::array({ square("o", 1.005, 1.005) }),
            json::array(
                { square("b1", 50.505, 30.515), square("b2", 50.505, 30.515, false), square("c", 50.495, 30.515) }),
            "o,b1,c" },
        { "two neighbours, the second with an outline: in the first one's place",
            json::array({ square("o", 1.005, 1.005) }),
            json::array(
                { square("b1", 50.505, 30.515, false), square("b2", 50.505, 30.515), square("c", 50.495, 30.515) }),
            "o,b2,c" },
        { "two own squares for one cell: the later in the earlier place",
            json::array({ square("a1", 50.505, 30.515), square("o", 1.005, 1.005), square("a2", 50.505, 30.515) }),
            json::array(), "a2,o" },
        // Keys are grid cells, not the numbers' text: 0.07 and 0.065 lie in cell 7, 32.02 and 32.015 in 3202.
        { "a boundary value and the centre of its cell", json::array({ square("a", 0.065, 32.015, false) }),
            json::array({ square("b", 0.07, 32.02) }), "b" },
        { "a centre written with noise", json::array({ square("a", 40.705, -74.015, false) }),
            json::array({ square("b", 40.705000000000005, -74.01500000000001) }), "b" },
        { "neighbouring cells stay apart", json::array({ square("a", 40.705, -74.015) }),
            json::array({ square("b", 40.715, -74.015), square("c", 40.705, -74.005) }), "a,b,c" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // mergeSquares is static and takes an object shaped like the reply's "data", with
        // "squares" listed first and "adjacentSquares" after.
        const QList<TerritorySquare> merged
            = TerritoryManagementBloc::mergeSquares(json { { "squares", c.own }, { "adjacentSquares", c.adjacent } });
        EXPECT_EQ(ids(merged), c.expected);
    }

    // The same through a load.
    json reply = territory();
    // This literal lands in s1's cell. Both have outlines and s1 is owned, so s1 stays and the
    // load still shows three squares.
    reply["data"]["adjacentSquares"].push_back(square("dup", 50.505000000000003, 30.515));
    backend->reply("GET", territoryPath, 200, reply);
    loadAndSettle();
    EXPECT_EQ(describe(bloc->state()), QStringLiteral("loaded [s1,s2,s3] selected none funds 0"));
}

// A plain test without the fixture, so no backend and no holder are involved.
TEST(TerritorySquareTest, CanAddOnlyAFreeAdjacentUnprotectedSquare)
{
    // The base square is adjacent, unowned, belongs to no chat and has no immunity; each case
    // changes one thing.
    auto make = [](std::function<void(TerritorySquare &)> change) {
        TerritorySquare s;
        s.latitude = 50.505;
        s.longitude = 30.515;
        s.isAdjacent = true;
        change(s);
        return s;
    };
    // Shifts the current time by whole minutes, at 60'000'000 microseconds per minute.
    const auto inMinutes = [](std::int64_t minutes) {
        return DateTime::fromMicros(DateTime::now().micros() + minutes * 60'000'000, true);
    };
    struct Case {
        const char *name;
        TerritorySquare square;
        bool canAdd;
        bool immune;
    };
    // canAdd is true only for the base square and for one whose immunity has already passed; any
    // ownership, attack state, other chat or running immunity blocks it.
    const Case cases[] = {
        { "free and adjacent", make([](TerritorySquare &) {}), true, false },
        { "not adjacent", make([](TerritorySquare &s) { s.isAdjacent = false; }), false, false },
        { "owned", make([](TerritorySquare &s) { s.isOwned = true; }), false, false },
        { "attackable", make([](TerritorySquare &s) { s.isAttackable = true; }), false, false },
        { "under attack", make([](TerritorySquare &s) { s.isUnderAttack = true; }), false, false },
        { "another chat's", make([](TerritorySquare &s) { s.chatId = QStringLiteral("7"); }), false, false },
        { "immune", make([&](TerritorySquare &s) { s.attackImmunityUntil = inMinutes(5); }), false, true },
        { "immunity over", make([&](TerritorySquare &s) { s.attackImmunityUntil = inMinutes(-5); }), true, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.square.canAdd(), c.canAdd);
        EXPECT_EQ(c.square.hasActiveImmunity(), c.immune);
    }

    // Computed on every call: the same value turns addable once its immunity ends, with no reload. The wall
    // clock is held and moved by hand, so the look just before the end is always taken.
    test::HeldWallClock clock;
    // The immunity ends 300'000 µs (0.3 s) after the held clock's current time.
    const DateTime until = DateTime::fromMicros(clock.micros() + 300'000, true);
    TerritorySquare ending = make([&](TerritorySquare &s) { s.attackImmunityUntil = until; });
    EXPECT_FALSE(ending.canAdd());
    // After 299'999 µs the square is one microsecond short of the end, so its immunity is still
    // active.
    clock.advance(299'999);
    EXPECT_FALSE(ending.canAdd()) << "a microsecond before the end";
    EXPECT_TRUE(ending.hasActiveImmunity());
    // Now the clock is exactly at until: the end instant already counts as ended, so the square
    // can be added and its immunity is inactive.
    clock.advance(1);
    EXPECT_TRUE(ending.canAdd()) << "addable once the immunity has ended";
    EXPECT_FALSE(ending.hasActiveImmunity());

    // The placeholder has no id and the default level of 1.
    EXPECT_TRUE(TerritorySquare::placeholder().isPlaceholder());
    EXPECT_FALSE(TerritorySquare::placeholder().id.has_value());
    EXPECT_EQ(TerritorySquare::placeholder().level, 1);
}

TEST_F(TerritoryBlocTest, SelectionCarriesTheFlagAndIsIgnoredWhenNotLoaded)
{
    // Before anything is loaded, a selection is dropped without emitting a state.
    bloc->add(SelectSquareEvent { TerritorySquare::placeholder() });
    EXPECT_TRUE(states.isEmpty()) << "nothing loaded yet";

    loadAndSettle();
    states.clear();
    // Each selection emits a new loaded state with the same squares and only the selection
    // changed.
    bloc->add(SelectSquareEvent { squareById("s2") });
    bloc->add(SelectSquareEvent { TerritorySquare::placeholder() });
    EXPECT_EQ(states,
        (QStringList { "loaded [s1,s2,s3] selected s2 funds 0", "loaded [s1,s2,s3] selected placeholder funds 0" }));
    EXPECT_EQ(loaded().squares.size(), 3);
}

// For each action the test expects loading for the action, loading for the reload that follows it,
// then a loaded state with the selection cleared.
TEST_F(TerritoryBlocTest, ASuccessfulActionReloadsAndClearsTheSelection)
{
    struct Case {
        const char *name;
        TerritoryManagementEvent event;
        QByteArray method;
        QString path;
    };
    const Case cases[] = {
        { "add", AddSquareEvent { 50.495, 30.515 }, "POST", addPath },
        { "attack", AttackSquareEvent { QStringLiteral("s2") }, "POST", attackPath },
        { "upgrade", UpgradeSquareEvent { QStringLiteral("s1") }, "PUT", upgradePath },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        backend->reply(c.method, c.path, 200, json { { "success", true } });
        loadAndSettle();
        bloc->add(SelectSquareEvent { squareById("s2") });
        states.clear();
        // Counting the GETs made so far lets the test check that the action causes exactly one
        // reload.
        const auto loadsBefore = backend->requestsTo("GET", territoryPath).size();

        bloc->add(c.event);
        // The wait needs at least three states, because loading alone would also satisfy the
        // second condition while the reload is still running.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return states.size() >= 3 && !bloc->is<TerritoryManagementLoading>(); }, 5000))
            << states.join(u';').toStdString();
        EXPECT_EQ(states, (QStringList { "loading", "loading", "loaded [s1,s2,s3] selected none funds 0" }));
        // Each case uses its own path, so one request per path means the action was sent exactly
        // once.
        EXPECT_EQ(backend->requestsTo(c.method, c.path).size(), 1);
        EXPECT_EQ(backend->requestsTo("GET", territoryPath).size(), loadsBefore + 1);
    }
    const auto added = backend->requestsTo("POST", addPath);
    ASSERT_EQ(added.size(), 1);
    // The add request's body carries the event's coordinates as latitude and longitude.
    EXPECT_EQ(added[0].body, (nlohmann::ordered_json { { "latitude", 50.495 }, { "longitude", 30.515 } }));
}

TEST_F(TerritoryBlocTest, LackOfMoneyBringsThePreviousMapBackFlagged)
{
    // All three texts contain "insufficient" in a different letter case and position, and each is
    // expected to take the funds path.
    const char *const refusals[]
        = { "INSUFFICIENT FUNDS for this attack", "Not enough: insufficient tolvens", "Insufficient Funds" };
    for (const char *refusal : refusals) {
        SCOPED_TRACE(refusal);
        backend->reply("POST", attackPath, 400, json { { "error", refusal } });
        loadAndSettle();
        bloc->add(SelectSquareEvent { squareById("s2") });
        // Kept so the test can check that the refusal brings back the same squares without a
        // reload.
        const QList<TerritorySquare> before = loaded().squares;
        states.clear();

        bloc->add(AttackSquareEvent { QStringLiteral("s2") });
        settle();
        EXPECT_EQ(states, (QStringList { "loading", "loaded [s1,s2,s3] selected s2 funds 1" }));
        EXPECT_EQ(ids(loaded().squares), ids(before));
        // 50.515 is s2's latitude, so the selection made before the attack survives the refusal.
        EXPECT_EQ(loaded().selectedSquare->latitude, 50.515);

        // The flag stays through later selections until the next reload.
        bloc->add(SelectSquareEvent { squareById("s3") });
        EXPECT_EQ(states.last(), QStringLiteral("loaded [s1,s2,s3] selected s3 funds 1"));
        loadAndSettle();
        EXPECT_EQ(states.last(), QStringLiteral("loaded [s1,s2,s3] selected none funds 0"));
    }
}

// A refusal without the insufficient-funds text, or a server failure, ends in the error state
// instead of bringing the map back.
TEST_F(TerritoryBlocTest, AnyOtherRefusalBecomesAnErrorWithItsText)
{
    struct Case {
        const char *name;
        int status;
        json body;
        // An empty expected text means only that the message must not be empty.
        QString expected; // empty: any non-empty message
    };
    const Case cases[] = {
        { "a refusal text", 400, json { { "error", "Square is protected" } }, "error Square is protected" },
        { "a server failure without text", 502, json { { "message", "bad gateway" } }, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        backend->reply("PUT", upgradePath, c.status, c.body);
        loadAndSettle();
        states.clear();
        bloc->add(UpgradeSquareEvent { QStringLiteral("s1") });
        settle();
        ASSERT_EQ(states.size(), 2);
        EXPECT_EQ(states[0], QStringLiteral("loading"));
        ASSERT_TRUE(bloc->is<TerritoryManagementError>()) << states[1].toStdString();
        if (c.expected.isEmpty())
            EXPECT_FALSE(std::get<TerritoryManagementError>(bloc->state()).message.isEmpty());
        else
            EXPECT_EQ(states[1], c.expected);
    }
    // Actions in the error state are ignored; the retry reloads.
    const auto puts = backend->requestsTo("PUT", upgradePath).size();
    bloc->add(UpgradeSquareEvent { QStringLiteral("s1") });
    EXPECT_EQ(backend->requestsTo("PUT", upgradePath).size(), puts);
    loadAndSettle();
    EXPECT_TRUE(bloc->is<TerritoryManagementLoaded>());
}

TEST_F(TerritoryBlocTest, SelectionsAndActionsWhileARequestRunsAreIgnored)
{
    // Actions before anything is loaded send nothing.
    bloc->add(AttackSquareEvent { QStringLiteral("s2") });
    // Before the first load these actions leave the holder in its initial state and send nothing.
    bloc->add(AddSquareEvent { 1, 1 });
    EXPECT_TRUE(bloc->is<TerritoryManagementInitial>());

    backend->reply("POST", attackPath, 400, json { { "error", "insufficient funds" } });
    loadAndSettle();
    bloc->add(SelectSquareEvent { squareById("s2") });
    const TerritorySquare other = squareById("s3");
    states.clear();

    bloc->add(AttackSquareEvent { QStringLiteral("s2") });
    // The attack switches to loading synchronously, so the next three events arrive while its
    // request is still running.
    ASSERT_TRUE(bloc->is<TerritoryManagementLoading>());
    bloc->add(SelectSquareEvent { other });
    bloc->add(UpgradeSquareEvent { QStringLiteral("s1") });
    bloc->add(AddSquareEvent { 50.495, 30.515 });
    // None of the three events emitted a state; the selection of s3 is lost as well.
    EXPECT_EQ(states, QStringList { "loading" });
    settle();
    // The funds refusal restores s2 as the selection, not s3.
    EXPECT_EQ(states, (QStringList { "loading", "loaded [s1,s2,s3] selected s2 funds 1" }));
    EXPECT_TRUE(backend->requestsTo("PUT", upgradePath).isEmpty());
    EXPECT_TRUE(backend->requestsTo("POST", addPath).isEmpty());
    EXPECT_EQ(backend->requestsTo("POST", attackPath).size(), 1);
}

// The second load's result has to stand even though the first load's reply arrives after it.
TEST_F(TerritoryBlocTest, OfOverlappingLoadsTheLastOneStartedDecides)
{
    // The first load's reply (three squares) waits until the second load's (one square) was applied.
    backend->holdNext("GET", territoryPath);
    bloc->add(LoadTerritoryDataEvent {});
    // holdNext keeps the first reply back; waiting for heldCount to reach 1 ensures the first
    // request has reached the backend before the second reply is registered.
    ASSERT_TRUE(test::eventually([&] { return backend->heldCount() == 1; }));
    json later = territory();
    later["data"]["adjacentSquares"] = json::array();
    backend->reply("GET", territoryPath, 200, later);
    bloc->add(LoadTerritoryDataEvent {});
    settle();
    // The second load emits loading again even though the holder is already loading.
    ASSERT_EQ(states, (QStringList { "loading", "loading", "loaded [s1] selected none funds 0" }));

    backend->releaseHeld();
    // Once the held reply is released and every detached task has ended, the states are unchanged,
    // so the older reply was discarded.
    ASSERT_TRUE(test::detachedTasksEnded());
    EXPECT_EQ(states, (QStringList { "loading", "loading", "loaded [s1] selected none funds 0" }));
}

// Closing stops emissions but does not cancel a request that is already under way.
TEST_F(TerritoryBlocTest, AClosedHolderEmitsNothing)
{
    bloc->add(LoadTerritoryDataEvent {});
    EXPECT_EQ(states, QStringList { "loading" });
    bloc->close();
    // The request started before close still reaches the backend.
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend->requestsTo("GET", territoryPath).size() == 1; }, 5000));
    // The reply arrives and is dropped; a later event starts nothing.
    ASSERT_TRUE(test::detachedTasksEnded());
    bloc->add(LoadTerritoryDataEvent {});
    // Nothing was sent for the event after close: the GET count stays at 1 and states still holds
    // only the first loading.
    ASSERT_TRUE(test::settled());
    EXPECT_EQ(states, QStringList { "loading" });
    EXPECT_EQ(backend->requestsTo("GET", territoryPath).size(), 1);
}

} // namespace
} // namespace moxil
