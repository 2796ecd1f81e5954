// The cache's favourite points and the map areas fetched lately.

#include "data/local/local_database_p.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <charconv>
#include <cmath>

namespace moxil {

namespace {

// Two decimals of the exact value of `value`, a half going away from zero; the sign stays on a value
// below zero also when it shows as zero.
QString fixedTwo(double value)
{
    // NaN and the infinities get fixed names, because to_chars would not give them a decimal point
    // to split at.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    const bool negative = value < 0;
    // Every double has a finite decimal expansion of at most 1074 fraction digits: print it whole.
    static thread_local char buffer[1500];
    // A precision of 1080 covers the longest possible expansion of 1074 fraction digits, so the
    // digits are exact and all rounding happens by hand below.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed, 1080);
    std::string digits(buffer, ec == std::errc() ? end : buffer);
    const size_t dot = digits.find('.');
    // kept is the integer digits followed by the first two fraction digits, without the dot; for
    // 3.14159 that is "314".
    std::string kept = digits.substr(0, dot) + digits.substr(dot + 1, 2);
    // For 1.005, the double is 1.00499999…, so the third fraction digit is 4 and the result is
    // "1.00". For 0.125, which is exact, that digit is 5, so "012" becomes "013", giving "0.13".
    if (digits[dot + 3] >= '5') { // at least half a unit of the last kept digit
        int i = int(kept.size()) - 1;
        // A carry turns trailing nines into zeros. For 9.999, "999" becomes "000", then no digit
        // is left, so a 1 is prepended and the result is "10.00".
        while (i >= 0 && kept[size_t(i)] == '9')
            kept[size_t(i--)] = '0';
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[size_t(i)];
    }
    // The sign comes from the original value, so -0.001 gives "-0.00". The last two kept digits
    // always become the fraction.
    std::string result = (negative ? "-" : "") + kept.substr(0, kept.size() - 2) + '.' + kept.substr(kept.size() - 2);
    return QString::fromLatin1(result.data(), qsizetype(result.size()));
}

} // namespace

// ---- Points

QCoro::Task<void> LocalDatabase::upsertPoint(Point point, Session session)
{
    // Each point change pushes the re-read favourites list.
    auto job = [point](SqlConnection &db, Pushes &p) {
        insertRow(db, "points", _pointToRow(point));
        p.favorites = readFavorites(db);
    };
    co_await write(session, std::move(job));
}

QCoro::Task<void> LocalDatabase::upsertPoints(QList<Point> points, Session session)
{
    // An empty list still calls ensureOpen but sends nothing to the worker and pushes nothing.
    if (points.isEmpty()) {
        ensureOpen();
        co_return;
    }
    auto job = [points = std::move(points)](SqlConnection &db, Pushes &p) {
        insertBatch(db, "points", points, &LocalDatabase::_pointToRow);
        p.favorites = readFavorites(db);
    };
    co_await write(session, std::move(job));
}

QCoro::Task<void> LocalDatabase::deletePointById(std::int64_t id, Session session)
{
    auto job = [id](SqlConnection &db, Pushes &p) {
        auto del = db.prepare("DELETE FROM points WHERE id = ?");
        del->bind(1, id);
        del->run();
        p.favorites = readFavorites(db);
    };
    co_await write(session, std::move(job));
}

QCoro::Task<void> LocalDatabase::updatePointFavorite(std::int64_t id, bool isFavorited, std::int64_t favoritesCount,
                                                     Session session)
{
    auto job = [=](SqlConnection &db, Pushes &p) {
        // data_json keeps its old state: the columns override it on reading.
        auto update = db.prepare("UPDATE points SET is_favorited = ?, favorites_count = ? WHERE id = ?");
        // The flag is stored as 1 or 0, the only values flag in the row code reads back as true or
        // false.
        update->bind(1, isFavorited ? 1 : 0);
        update->bind(2, favoritesCount);
        update->bind(3, id);
        update->run();
        p.favorites = readFavorites(db);
    };
    co_await write(session, std::move(job));
}

QCoro::Task<QList<Point>> LocalDatabase::getFavoritePoints()
{
    auto job = [](SqlConnection &db) { return readFavorites(db); };
    co_return co_await read(std::move(job));
}

// ---- Map areas

QString LocalDatabase::mapBoundsKey(double swLat, double swLng, double neLat, double neLng)
{
    // Four values rounded to two decimals, joined by underscores: (48.1234, 2.355, 48.9, 2.4)
    // gives "48.12_2.36_48.90_2.40". Areas whose corners round alike share one key.
    return fixedTwo(swLat) + u'_' + fixedTwo(swLng) + u'_' + fixedTwo(neLat) + u'_' + fixedTwo(neLng);
}

QCoro::Task<std::optional<nlohmann::json>> LocalDatabase::getMapCache(QString boundsKey)
{
    // A missing row and a row older than mapCacheMaxAgeMs both give nullopt. A fetch time that is
    // not an integer, or JSON columns that are not text or do not parse, throw FormatError.
    auto job = [boundsKey](SqlConnection &db) -> std::optional<nlohmann::json> {
        const QByteArray key = utf8(boundsKey);
        auto stmt = db.prepare("SELECT * FROM map_geo_cache WHERE bounds_key = ? LIMIT 1");
        stmt->bind(1, key);
        if (!stmt->step())
            return std::nullopt;
        auto decode = [&](const char *column) {
            const int i = stmt->columnIndex(column);
            const std::string_view text = stmt->utf8(i);
            nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
            if (stmt->type(i) != SQLITE_TEXT || value.is_discarded())
                throw FormatError(QStringLiteral("The cached map area %1 holds undecodable %2")
                                      .arg(boundsKey, QLatin1String(column)));
            return value;
        };
        // The fetch time is checked before either JSON column is parsed, so a stale area is never
        // decoded.
        const int fetched = stmt->columnIndex("fetched_at");
        if (stmt->type(fetched) != SQLITE_INTEGER)
            throw FormatError(QStringLiteral("The cached map area %1 has no fetch time").arg(boundsKey));
        // Too old to show: the next write trims it.
        if (stmt->int64(fetched) < nowMillis() - mapCacheMaxAgeMs)
            return std::nullopt;
        // The result object has the keys chats, points and fetched_at. decode throws on the first
        // bad column, so a partial result is never returned.
        return nlohmann::json{{"chats", decode("chats_json")},
                              {"points", decode("points_json")},
                              {"fetched_at", stmt->int64(fetched)}};
    };
    co_return co_await read(std::move(job));
}

QCoro::Task<void> LocalDatabase::setMapCache(QString boundsKey, QList<Chat> chats, QList<Point> points,
                                             Session session)
{
    // Both JSON texts are built before the transaction opens, so only the row write and the
    // trimming run inside it.
    auto job = [boundsKey, chats = std::move(chats), points = std::move(points)](SqlConnection &db, Pushes &) {
        nlohmann::json chatsJson = nlohmann::json::array();
        for (const Chat &chat : chats)
            chatsJson.push_back(nlohmann::json(chat.toJson()));
        nlohmann::json pointsJson = nlohmann::json::array();
        for (const Point &point : points)
            pointsJson.push_back(nlohmann::json(point.toJson()));
        const std::string chatsText = chatsJson.dump();
        const std::string pointsText = pointsJson.dump();
        SqlRow row;
        row.add("bounds_key", utf8(boundsKey));
        row.add("chats_json", QByteArray(chatsText.data(), qsizetype(chatsText.size())));
        row.add("points_json", QByteArray(pointsText.data(), qsizetype(pointsText.size())));
        const std::int64_t now = nowMillis();
        row.add("fetched_at", now);
        SqlTransaction transaction(db);
        insertRow(db, "map_geo_cache", row);
        // The table would otherwise grow with every area ever shown.
        auto stale = db.prepare("DELETE FROM map_geo_cache WHERE fetched_at < ?");
        stale->bind(1, now - mapCacheMaxAgeMs);
        stale->run();
        // Beyond the age cut, only the newest mapCacheMaxEntries rows by fetched_at are kept, with
        // rowid breaking ties between equal times.
        auto surplus = db.prepare("DELETE FROM map_geo_cache WHERE rowid NOT IN "
                                  "(SELECT rowid FROM map_geo_cache ORDER BY fetched_at DESC, rowid DESC LIMIT ?)");
        surplus->bind(1, mapCacheMaxEntries);
        surplus->run();
        transaction.commit();
    };
    co_await write(session, std::move(job));
}

} // namespace moxil
