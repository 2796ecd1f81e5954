// Map areas age out of the cache: an old entry is not shown, and every write trims old and surplus areas.

#include "cache_fixture.h"

#include <QDateTime>

#include <string>

using namespace moxil;
using namespace moxil::testing;

namespace {

// Wall-clock milliseconds since the epoch, the unit the tests write into fetched_at.
std::int64_t nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QString areaKey(int i)
{
    // A distinct bounds key per index; for example, 3 gives "3.00_0.00_3.01_0.01".
    return QStringLiteral("%1.00_0.00_%1.01_0.01").arg(i);
}

} // namespace

TEST_F(CacheTest, AMapAreaOlderThanTheMaximumAgeIsNotShown)
{
    LocalDatabase &cache = open();
    const QString key = areaKey(1);
    awaitTask(cache.setMapCache(key, { sampleChat(1, 1000) }, {}));
    RawDb raw(filePath());
    const std::int64_t maxAge = LocalDatabase::mapCacheMaxAgeMs;
    struct Case {
        const char *name;
        std::int64_t age; // of fetched_at, from now
        bool shown;
    };
    const Case cases[] = {
        { "fresh", 0, true },
        { "an hour short of the maximum", maxAge - 3600 * 1000, true },
        { "an hour past the maximum", maxAge + 3600 * 1000, false },
        { "a year old", 365LL * 24 * 3600 * 1000, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // No WHERE is needed because the table holds only the one area written above. Each case
        // moves its fetched_at back by the case's age. The hour of margin on both sides of the
        // maximum keeps clock movement between update and read from flipping the result.
        raw.exec("UPDATE map_geo_cache SET fetched_at = " + std::to_string(nowMs() - c.age));
        const auto entry = awaitTask(cache.getMapCache(key));
        EXPECT_EQ(entry.has_value(), c.shown);
        if (entry) {
            EXPECT_EQ((*entry)["chats"].size(), 1u);
        }
    }
    // Even after the year-old case hid the entry, reading leaves the row in place.
    EXPECT_EQ(raw.value("SELECT COUNT(*) FROM map_geo_cache"), "1") << "reading removes nothing";
}

TEST_F(CacheTest, WritingAMapAreaTrimsOldAndSurplusAreas)
{
    LocalDatabase &cache = open();
    RawDb raw(filePath());
    const std::int64_t now = nowMs();
    const int limit = LocalDatabase::mapCacheMaxEntries;
    // limit + 10 areas fetched a minute apart, the first two past the maximum age.
    for (int i = 0; i < limit + 10; ++i)
        raw.exec("INSERT INTO map_geo_cache VALUES ('" + areaKey(i).toStdString() + "', '[]', '[]', "
            + std::to_string(now - (limit + 10 - i) * 60000LL) + ")");
    // Areas 0 and 1 are then pushed a second beyond the maximum age, so they expire while every
    // other area is still within it.
    raw.exec("UPDATE map_geo_cache SET fetched_at = " + std::to_string(now - LocalDatabase::mapCacheMaxAgeMs - 1000)
        + " WHERE bounds_key IN ('" + areaKey(0).toStdString() + "', '" + areaKey(1).toStdString() + "')");

    // One write: the two expired rows go, which leaves limit + 8 old areas plus the new one. The
    // nine oldest remaining, areas 2 to 10, are trimmed to bring the total down to limit.
    awaitTask(cache.setMapCache(QStringLiteral("fresh"), {}, {}));

    EXPECT_EQ(raw.value("SELECT COUNT(*) FROM map_geo_cache"), std::to_string(limit));
    EXPECT_EQ(raw.value("SELECT COUNT(*) FROM map_geo_cache WHERE bounds_key = 'fresh'"), "1");
    // The newest limit - 1 older areas stay: areas 11 .. limit + 9.
    const auto kept = raw.rows("SELECT bounds_key FROM map_geo_cache WHERE bounds_key <> 'fresh' ORDER BY fetched_at");
    ASSERT_EQ(kept.size(), size_t(limit - 1));
    EXPECT_EQ(kept.front()[0], areaKey(11).toStdString());
    EXPECT_EQ(kept.back()[0], areaKey(limit + 9).toStdString());
    EXPECT_TRUE(awaitTask(cache.getMapCache(areaKey(limit + 9))).has_value());
    // Area 5 was among those trimmed, so it is no longer found.
    EXPECT_FALSE(awaitTask(cache.getMapCache(areaKey(5))).has_value());
}

TEST_F(CacheTest, RewritingAnAreaKeepsOneEntryWithTheNewAnswer)
{
    LocalDatabase &cache = open();
    awaitTask(cache.setMapCache(areaKey(1), { sampleChat(1, 1000) }, {}));
    awaitTask(cache.setMapCache(areaKey(2), {}, {}));
    // Rewriting key 1 replaces its row instead of adding a second one, so the table still holds
    // two areas.
    awaitTask(cache.setMapCache(areaKey(1), { sampleChat(2, 1000), sampleChat(3, 1000) }, {}));
    RawDb raw(filePath());
    EXPECT_EQ(raw.value("SELECT COUNT(*) FROM map_geo_cache"), "2");
    const auto entry = awaitTask(cache.getMapCache(areaKey(1)));
    ASSERT_TRUE(entry.has_value());
    ASSERT_EQ((*entry)["chats"].size(), 2u);
    // The stored answer keeps the chats in the order given, so the first is chat 2.
    EXPECT_EQ((*entry)["chats"][0]["id"], 2);
}
