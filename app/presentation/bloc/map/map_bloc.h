#pragma once

// The state holder behind one main map page: the chats and points of the areas the page has shown.
//
// A load answers at once (from memory once anything is held, else from the area's cache entry, else
// MapLoading), then merges the server's answer into memory and writes that answer to the area's cache
// entry. Everything loaded stays in memory by id for the page's life, so later moves redraw at once.
//
// Merging, in the order answers arrive:
// - a received chat or point replaces the held one with the same id in its place; the state is re-emitted
//   only when something the map keeps differs (the entity's stored form, and for a point also the
//   favourite state and chat look that form leaves out), so an answer equal to what is shown emits nothing;
// - an id that the previous answer for the same area held and the fresh one lacks is dropped, unless the
//   latest answer of another area still holds it;
// - an answer older than one already merged for the same area is skipped: it would bring back removed or
//   older items and overwrite the fresher cache entry.
// Failures are silent: MapError only while nothing was shown, otherwise the shown state stays.

#include "presentation/bloc/bloc.h"
#include "presentation/bloc/map/map_state.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <cstdint>
#include <memory>

namespace moxil {

class GetMapDataUsecase;
class LocalDatabase;

class MapBloc : public Bloc<MapState> {
    Q_OBJECT

public:
    using Event = MapEvent;

    MapBloc(std::shared_ptr<GetMapDataUsecase> usecase, LocalDatabase &database, QObject *parent = nullptr);
    ~MapBloc() override;

    void add(Event event);

signals:
    // One load ended: merged and cached, failed, or skipped. Emitted also after close().
    void loadFinished();

private:
    // Values by id in insertion order; replacing keeps the place.
    // Each value remembers the sequence number of the load that brought it (0: the cache), so an answer that
    // arrives late never replaces what a newer answer brought.
    template<typename T> struct OrderedById {
        QList<T> values;
        QList<std::uint64_t> sequences;
        QHash<std::int64_t, qsizetype> index;

        bool isEmpty() const { return values.isEmpty(); }
        // Stores `value` unless a newer load brought the held one. Returns whether the held value differed in
        // what the map keeps (`differs`), or was missing.
        template<typename Differs> bool put(const T &value, std::uint64_t sequence, Differs differs);
        // Removes the ids; returns how many were held.
        qsizetype remove(const QSet<std::int64_t> &ids);
    };

    // What the newest merged answer of one area held.
    struct AreaAnswer {
        std::uint64_t sequence = 0;
        QSet<std::int64_t> chatIds;
        QSet<std::int64_t> pointIds;
    };

    QCoro::Task<void> _onLoadMapData(LoadMapDataEvent event);
    QCoro::Task<void> loadAndReport(LoadMapDataEvent event);
    // Whether anything changed.
    bool mergeAnswer(const QString &key, std::uint64_t sequence, const QList<Chat> &chats, const QList<Point> &points);
    bool dropMissing(const QString &key, const AreaAnswer &fresh);
    void emitLoaded(const MapBounds &bounds);
    void failed(const char *what, const std::exception &error);

    std::shared_ptr<GetMapDataUsecase> m_usecase;
    QPointer<LocalDatabase> m_database;
    OrderedById<Chat> m_chats;
    OrderedById<Point> m_points;
    QHash<QString, AreaAnswer> m_areas;
    std::uint64_t m_nextSequence = 1;
};

} // namespace moxil
