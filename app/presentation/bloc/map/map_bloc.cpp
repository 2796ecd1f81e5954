#include "presentation/bloc/map/map_bloc.h"
#include "core/utils/log_categories.h"
#include "presentation/bloc/overloaded.h"

#include "core/utils/errors.h"
#include "data/local/local_database.h"
#include "domain/usecases/get_map_data_usecase.h"

#include <QDebug>

#include <tuple>

namespace moxil {

namespace {

// What the map keeps of a chat is its stored form: name, look, outline, squares, member count, update time
// (as an instant: a cached chat comes back with a local time of the same instant).
bool chatDiffers(const Chat &held, const Chat &received)
{
    return held.toJson() != received.toJson();
}

// A point's stored form leaves out the favourite state and the chat's look, which the pins show.
bool pointDiffers(const Point &held, const Point &received)
{
    auto extras = [](const Point &p) {
        return std::tie(p.isFavorited, p.favoritesCount, p.chatName, p.chatIcon, p.chatColor, p.chatUsername,
            p.renewalCost, p.daysUntilDeletion);
    };
    return extras(held) != extras(received) || held.toJson() != received.toJson();
}

template<typename T> QList<T> readList(const nlohmann::json &entry, const char *key)
{
    QList<T> result;
    const auto it = entry.find(key);
    if (it == entry.end() || it->is_null())
        return result;
    if (!it->is_array())
        throw FormatError(QStringLiteral("The cached map area holds no list under %1").arg(QLatin1String(key)));
    for (const nlohmann::json &element : *it)
        result.append(T::fromJson(element));
    return result;
}

} // namespace

template<typename T>
template<typename Differs>
bool MapBloc::OrderedById<T>::put(const T &value, std::uint64_t sequence, Differs differs)
{
    const auto found = index.constFind(value.id);
    if (found == index.constEnd()) {
        index.insert(value.id, values.size());
        values.append(value);
        sequences.append(sequence);
        return true;
    }
    const qsizetype at = *found;
    if (sequences[at] > sequence)
        return false;
    const bool changed = differs(values[at], value);
    // Stored also when equal on the map: the received copy may carry fields the cache does not keep.
    values[at] = value;
    sequences[at] = sequence;
    return changed;
}

template<typename T> qsizetype MapBloc::OrderedById<T>::remove(const QSet<std::int64_t> &ids)
{
    qsizetype removed = 0;
    for (qsizetype i = values.size() - 1; i >= 0; --i) {
        if (ids.contains(values[i].id)) {
            values.removeAt(i);
            sequences.removeAt(i);
            ++removed;
        }
    }
    if (removed) {
        index.clear();
        for (qsizetype i = 0; i < values.size(); ++i)
            index.insert(values[i].id, i);
    }
    return removed;
}

MapBloc::MapBloc(std::shared_ptr<GetMapDataUsecase> usecase, LocalDatabase &database, QObject *parent)
    : Bloc<MapState>(MapInitial {}, parent)
    , m_usecase(std::move(usecase))
    , m_database(&database)
{
}

MapBloc::~MapBloc() = default;

void MapBloc::add(Event event)
{
    if (isClosed())
        return;
    std::visit(Overloaded {
                   [this](const LoadMapDataEvent &e) { run(loadAndReport(e)); },
                   // Declared beside the load; nothing sends them.
                   [](const UpdateMapBoundsEvent &) {},
                   [](const GoToCurrentLocationEvent &) {},
               },
        event);
}

QCoro::Task<void> MapBloc::loadAndReport(LoadMapDataEvent event)
{
    QPointer<MapBloc> alive(this);
    try {
        co_await _onLoadMapData(event);
    } catch (...) {
        if (alive)
            emit loadFinished();
        throw;
    }
    if (alive)
        emit loadFinished();
}

void MapBloc::emitLoaded(const MapBounds &bounds)
{
    emitState(MapLoaded { m_chats.values, m_points.values, bounds });
}

void MapBloc::failed(const char *what, const std::exception &error)
{
    qCDebug(screenLog).noquote() << "MapBloc:" << what << "failed:" << error.what();
    // Nothing is reported: the next load tries again. An error shows only while nothing is on the map.
    if (!is<MapLoaded>())
        emitState(MapError {});
}

QCoro::Task<void> MapBloc::_onLoadMapData(LoadMapDataEvent event)
{
    QPointer<MapBloc> alive(this);
    const std::uint64_t sequence = m_nextSequence++;
    const QString key = LocalDatabase::mapBoundsKey(
        event.southwest.latitude, event.southwest.longitude, event.northeast.latitude, event.northeast.longitude);
    const MapBounds bounds { event.southwest, event.northeast };

    // 1. The first answer: memory, else the area's cache entry, else the loading state.
    if (m_chats.isEmpty() && m_points.isEmpty()) {
        std::optional<nlohmann::json> entry;
        QPointer<LocalDatabase> database = m_database;
        if (database) {
            try {
                entry = co_await database->getMapCache(key);
            } catch (const std::exception &e) {
                // An unreadable entry is no entry: the server's answer replaces it.
                qCDebug(screenLog).noquote() << "MapBloc: reading the cached area" << key << "failed:" << e.what();
            }
            if (!alive || isClosed())
                co_return;
        }
        std::optional<std::pair<QList<Chat>, QList<Point>>> cached;
        if (entry) {
            try {
                cached.emplace(readList<Chat>(*entry, "chats"), readList<Point>(*entry, "points"));
            } catch (const std::exception &e) {
                qCDebug(screenLog).noquote() << "MapBloc: decoding the cached area" << key << "failed:" << e.what();
            }
        }
        if (!m_chats.isEmpty() || !m_points.isEmpty()) {
            // Another load's answer arrived while the cache was read: it is fresher than the entry.
            emitLoaded(bounds);
        } else if (cached) {
            AreaAnswer seeded; // sequence 0: older than any answer
            for (const Chat &chat : cached->first) {
                m_chats.put(chat, 0, chatDiffers);
                seeded.chatIds.insert(chat.id);
            }
            for (const Point &point : cached->second) {
                m_points.put(point, 0, pointDiffers);
                seeded.pointIds.insert(point.id);
            }
            if (!m_areas.contains(key))
                m_areas.insert(key, seeded);
            emitState(MapLoaded { cached->first, cached->second, bounds });
        } else {
            emitState(MapLoading {});
        }
    } else {
        emitLoaded(bounds);
    }

    // 2. The server's answer, merged in arrival order.
    const std::shared_ptr<GetMapDataUsecase> usecase = m_usecase;
    MapData data;
    try {
        data = co_await usecase->execute(event.northeast, event.southwest);
    } catch (const std::exception &e) {
        if (!alive)
            co_return;
        failed("loading the area", e);
        co_return;
    }
    if (!alive || isClosed())
        co_return;

    const auto known = m_areas.constFind(key);
    if (known != m_areas.constEnd() && known->sequence > sequence) {
        qCDebug(screenLog).noquote() << "MapBloc: skipping an answer for" << key << "older than the one shown";
        co_return;
    }
    if (mergeAnswer(key, sequence, data.chats, data.points) || !is<MapLoaded>())
        emitLoaded(bounds);

    // 3. The answer as received becomes the area's cache entry.
    QPointer<LocalDatabase> database = m_database;
    if (!database)
        co_return;
    try {
        co_await database->setMapCache(key, data.chats, data.points);
    } catch (const std::exception &e) {
        if (!alive)
            co_return;
        failed("caching the area", e);
    }
}

bool MapBloc::mergeAnswer(
    const QString &key, std::uint64_t sequence, const QList<Chat> &chats, const QList<Point> &points)
{
    bool changed = false;
    AreaAnswer fresh;
    fresh.sequence = sequence;
    for (const Chat &chat : chats) {
        changed = m_chats.put(chat, sequence, chatDiffers) || changed;
        fresh.chatIds.insert(chat.id);
    }
    for (const Point &point : points) {
        changed = m_points.put(point, sequence, pointDiffers) || changed;
        fresh.pointIds.insert(point.id);
    }
    changed = dropMissing(key, fresh) || changed;
    m_areas.insert(key, std::move(fresh));
    return changed;
}

bool MapBloc::dropMissing(const QString &key, const AreaAnswer &fresh)
{
    const auto previous = m_areas.constFind(key);
    if (previous == m_areas.constEnd())
        return false;
    QSet<std::int64_t> chats = previous->chatIds - fresh.chatIds;
    QSet<std::int64_t> points = previous->pointIds - fresh.pointIds;
    if (chats.isEmpty() && points.isEmpty())
        return false;
    // An item another area's latest answer still holds stays: it is gone from this area only.
    for (auto it = m_areas.constBegin(); it != m_areas.constEnd(); ++it) {
        if (it.key() == key)
            continue;
        chats -= it->chatIds;
        points -= it->pointIds;
    }
    return (m_chats.remove(chats) + m_points.remove(points)) > 0;
}

} // namespace moxil
