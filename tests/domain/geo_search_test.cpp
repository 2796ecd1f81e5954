/*
 * Checks the geographic value types and the search-result reader. GeoPoint is compared field by
 * field, hashed, and written both as a two-key JSON map and as text. The squaregrid functions turn
 * a coordinate into a 0.01-degree cell index, then into that cell's centre and outline, and
 * compare two points either by cell or by centre. SearchResultDto::fromJson builds chat, user and
 * point hit lists from a response body, takes at most ten chats, and throws TypeError for hits of
 * the wrong shape.
 */
#include "core/utils/errors.h"
#include "domain/entities/geo_point.h"
#include "domain/entities/search_result.h"
#include "domain/entities/square_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace moxil;
using nlohmann::json;

TEST(GeoPoint, EqualityHashAndForms)
{
    const GeoPoint a{55.75, 37.61};
    const GeoPoint b{55.75, 37.61};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, (GeoPoint{55.75, 37.62}));
    // Swapped latitude and longitude must not compare equal, so the two values are compared by
    // position and not as an unordered pair.
    EXPECT_NE(a, (GeoPoint{37.61, 55.75}));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN coordinate makes a point unequal to itself, as with plain double comparison, so
    // equality can never find a point that holds NaN.
    EXPECT_NE((GeoPoint{nan, 1}), (GeoPoint{nan, 1}));

    const json map = a.toMap();
    EXPECT_EQ(map, (json{{"latitude", 55.75}, {"longitude", 37.61}}));
    EXPECT_EQ(map.size(), 2u);
    EXPECT_TRUE(map["latitude"].is_number_float());
    EXPECT_EQ(json(a.toJson()), map);
    // Whole-number coordinates are still written as JSON floats, so readers of the map see a
    // floating-point type whatever the input was.
    EXPECT_TRUE((GeoPoint{55, 37}).toMap()["longitude"].is_number_float());

    EXPECT_EQ(a.toString(), QStringLiteral("GeoPoint(latitude: 55.75, longitude: 37.61)"));
    // The text form prints the shortest decimal for each value, so 120 appears without a trailing
    // ".0".
    EXPECT_EQ((GeoPoint{-0.5, 120}).toString(), QStringLiteral("GeoPoint(latitude: -0.5, longitude: 120)"));
}

TEST(SquareGrid, CellsAndCentres)
{
    struct Case {
        double value;
        std::int64_t cell;
        double centre;
    };
    // Each case is input, cell, centre. The cell is the value times 100 rounded up, so it covers
    // (cell-1)/100 exclusive to cell/100 inclusive, and its centre is (cell-0.5)/100. For example,
    // 55.75123 gives 5575.123, which rounds up to 5576 with centre 55.755, while 55.75 gives
    // exactly 5575 and stays there. A product just above an integer stays in that integer's cell:
    // 40.710000000001 stays in 4071, but 40.7100001 moves to 4072.
    const Case cases[] = {
        {55.75123, 5576, 55.755}, {37.61987, 3762, 37.615}, {55.75, 5575, 55.745}, // an exact multiple stays below
        {55.7501, 5576, 55.755},  {0.0, 0, -0.005},         {-0.001, 0, -0.005},   {-0.011, -1, -0.015},
        {-33.8688, -3386, -33.865}, {179.999, 18000, 179.995},
        // Two-decimal boundaries whose product with 100 misses the integer in binary: still the cell below.
        {40.71, 4071, 40.705},      {-74.01, -7401, -74.015},   {55.75, 5575, 55.745},
        {32.02, 3202, 32.015},      // 3202.0000000000005
        {0.07, 7, 0.065},           // 7.000000000000001
        {1.1, 110, 1.095},          // 110.00000000000001
        {-79.99, -7999, -79.995},   // -7998.999999999999
        {37.62, 3762, 37.615},      // 3761.9999999999995
        // Just past a boundary, beyond the tolerance: the next cell up.
        {40.710001, 4072, 40.715},  {40.7100001, 4072, 40.715}, {-74.009999, -7400, -74.005},
        // Just short of a boundary: that boundary's cell.
        {40.70999999, 4071, 40.705}, {-74.010001, -7401, -74.015},
        // Within the tolerance of a boundary: the boundary.
        {40.710000000001, 4071, 40.705}, {-0.0, 0, -0.005},
        // Centres stay in their own cell.
        {40.705, 4071, 40.705},     {-74.015, -7401, -74.015}, {-0.005, 0, -0.005},
        {90.0, 9000, 89.995},       {-180.0, -18000, -180.005},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(squaregrid::cellIndex(c.value), c.cell) << c.value;
        // Centres are compared with 1e-9 slack because (cell-0.5)/100 is rarely exact in binary.
        EXPECT_NEAR(squaregrid::cellCentre(c.value), c.centre, 1e-9) << c.value;
    }
    const GeoPoint centre = squaregrid::squareCentre({55.75123, 37.61987});
    EXPECT_NEAR(centre.latitude, 55.755, 1e-9);
    EXPECT_NEAR(centre.longitude, 37.615, 1e-9);
    // Inputs with no finite cell throw RangeError: NaN, either infinity, and 1e300, whose product
    // with 100 cannot fit a 64-bit index.
    EXPECT_THROW(squaregrid::cellIndex(std::numeric_limits<double>::quiet_NaN()), RangeError);
    EXPECT_THROW(squaregrid::cellIndex(std::numeric_limits<double>::infinity()), RangeError);
    EXPECT_THROW(squaregrid::cellIndex(-std::numeric_limits<double>::infinity()), RangeError);
    EXPECT_THROW(squaregrid::cellIndex(1e300), RangeError);
    // cellCentre does not throw on NaN; it passes NaN through.
    EXPECT_TRUE(std::isnan(squaregrid::cellCentre(std::numeric_limits<double>::quiet_NaN())));
}

TEST(SquareGrid, OutlineAndSameSquare)
{
    // The outline reaches half a cell, 0.005 degrees, from the centre on each axis, so its corners
    // fall on the cell's boundaries.
    const auto outline = squaregrid::squareOutline({55.755, 37.615});
    EXPECT_NEAR(outline.southWest.latitude, 55.75, 1e-9);
    EXPECT_NEAR(outline.southWest.longitude, 37.61, 1e-9);
    EXPECT_NEAR(outline.northEast.latitude, 55.76, 1e-9);
    EXPECT_NEAR(outline.northEast.longitude, 37.62, 1e-9);

    const GeoPoint centre{55.755, 37.615};
    struct Case {
        GeoPoint other;
        bool same;
    };
    // sameCentre allows a small difference on each axis: 0.0009 off on both axes still matches,
    // while 0.001 off on either axis does not.
    const Case centres[] = {
        {{55.755, 37.615}, true},
        {{55.7559, 37.6159}, true},  // 0.0009 on both axes
        {{55.756, 37.615}, false},   // 0.001 is too far
        {{55.755, 37.6141}, true},
        {{55.755, 37.614}, false},
        {{55.765, 37.615}, false},   // the neighbour
    };
    for (const auto &c : centres)
        EXPECT_EQ(squaregrid::sameCentre(centre, c.other), c.same) << c.other.latitude << "," << c.other.longitude;

    // Positions are taken to their cells first: any two points inside one cell match, across an edge they don't.
    EXPECT_TRUE(squaregrid::sameSquare({55.7501, 37.6101}, {55.7599, 37.6199}));
    // 55.76 and 37.62 are upper boundaries, so they belong to cells 5576 and 3762, the same cell
    // as 55.7501, 37.6101.
    EXPECT_TRUE(squaregrid::sameSquare({55.76, 37.62}, {55.7501, 37.6101}));
    // 55.75 is the upper boundary of cell 5575, while 55.7501 rounds up into cell 5576.
    EXPECT_FALSE(squaregrid::sameSquare({55.75, 37.615}, {55.7501, 37.615}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // With NaN, sameSquare returns false instead of throwing as cellIndex does.
    EXPECT_FALSE(squaregrid::sameSquare({nan, 37.615}, {nan, 37.615}));
}

namespace {
// Builds a well-formed chat hit with every field filled, so the hits in a list differ only by id.
json chatHit(int id)
{
    return {{"id", id}, {"name", "Chat " + std::to_string(id)}, {"username", "c" + std::to_string(id)},
            {"type", 0}, {"avatar_url", "https://a/" + std::to_string(id)}};
}
} // namespace

TEST(SearchResult, KeepsTheFirstTenOfEachKind)
{
    json body = {{"chats", json::array()}, {"users", json::array()}};
    for (int i = 1; i <= 15; ++i)
        body["chats"].push_back(chatHit(i));
    for (int i = 1; i <= 3; ++i)
        body["users"].push_back({{"id", i}, {"username", "u" + std::to_string(i)}, {"reputation_score", 10.8 * i}});

    // The body holds fifteen chats and three users; only the chat list is capped at ten.
    const SearchResultDto result = SearchResultDto::fromJson(body);
    ASSERT_EQ(result.chats.size(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(result.chats[i].id, i + 1);
    EXPECT_EQ(result.chats[9].name, QStringLiteral("Chat 10"));
    ASSERT_EQ(result.users.size(), 3);
    EXPECT_EQ(result.users[2].username, QStringLiteral("u3"));
    // 10.8 * 3 is 32.4, which is read into the integer score as 32.
    EXPECT_EQ(result.users[2].reputationScore, 32);
    EXPECT_TRUE(result.points.isEmpty());

    // Elements after the tenth are not read, so a broken twelfth chat changes nothing.
    body["chats"][11] = "broken";
    EXPECT_EQ(SearchResultDto::fromJson(body).chats.size(), 10);

    const SearchResultDto empty = SearchResultDto::fromJson(json::object());
    EXPECT_TRUE(empty.chats.isEmpty() && empty.users.isEmpty() && empty.points.isEmpty());
    // Null lists are read as empty, the same as absent keys.
    EXPECT_TRUE(SearchResultDto::fromJson({{"chats", nullptr}, {"points", nullptr}}).chats.isEmpty());
}

TEST(SearchResult, HitDefaults)
{
    // A fractional id is cut to its integer part, so 4.7 reads as 4. Absent text fields become
    // null QStrings.
    const ChatHit chat = ChatHit::fromJson({{"id", 4.7}});
    EXPECT_EQ(chat.id, 4);
    EXPECT_EQ(chat.name, QString());
    EXPECT_EQ(chat.username, QString());

    const UserHit user = UserHit::fromJson({{"id", 1}});
    EXPECT_EQ(user.username, QString());
    EXPECT_EQ(user.reputationScore, 0);

    const PointHit point = PointHit::fromJson({{"id", 9}, {"lon", 37}, {"description", "Near"}});
    // An absent lat reads as 0.0, and the integer lon 37 is accepted as a double.
    EXPECT_EQ(point.lat, 0.0);
    EXPECT_EQ(point.lon, 37.0);
    EXPECT_EQ(point.name, QString());
    EXPECT_EQ(point.description, QStringLiteral("Near"));
}

TEST(SearchResult, RejectsMalformedHits)
{
    struct Case {
        const char *what;
        json body;
    };
    // Each case puts a wrong JSON type in one place, ranging from a single field of one hit up to
    // the whole body, and every one must throw TypeError.
    const Case cases[] = {
        {"user without id", {{"users", json::array({{{"username", "ann"}}})}}},
        {"user id as text", {{"users", json::array({{{"id", "1"}}})}}},
        {"user avatar as number", {{"users", json::array({{{"id", 1}, {"avatar_url", 5}}})}}},
        {"chat without id", {{"chats", json::array({{{"name", "x"}}})}}},
        {"chat type as text", {{"chats", json::array({{{"id", 1}, {"type", "group"}}})}}},
        {"chat avatar as number", {{"chats", json::array({{{"id", 1}, {"avatar_url", 1}}})}}},
        {"point username as number", {{"points", json::array({{{"id", 1}, {"username", 3}}})}}},
        {"point lat as text", {{"points", json::array({{{"id", 1}, {"lat", "55"}}})}}},
        {"chats not a list", {{"chats", json::object()}}},
        {"hit not an object", {{"points", json::array({1})}}},
        {"body not an object", json::array()},
    };
    for (const auto &c : cases)
        EXPECT_THROW(SearchResultDto::fromJson(c.body), TypeError) << c.what;
}
