#pragma once

// The state holder of the point location picker: the territory squares listed for the visible area, and the
// match of a tap against them.
//
// Each load replaces the whole list; of overlapping loads the last one started decides (a load generation),
// so a slow answer for an area the user has left never replaces a newer one. A failed load (request or a
// malformed square) keeps the list as it was and only writes a debug line.

#include "domain/entities/geo_point.h"
#include "presentation/bloc/bloc.h"
#include "presentation/bloc/point_edit/point_location.h"

#include <QList>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

namespace moxil {

class ApiDataSource;

struct LocationPickerState {
    QList<PointSquare> squares;
    int loads = 0; // finished successful loads
};

// The visible area (edges and centre) to load squares for.
struct LoadSquaresEvent {
    double north = 0;
    double south = 0;
    double east = 0;
    double west = 0;
    GeoPoint centre;
};

class LocationPickerBloc : public Bloc<LocationPickerState> {
    Q_OBJECT

public:
    using Event = std::variant<LoadSquaresEvent>;

    explicit LocationPickerBloc(std::shared_ptr<ApiDataSource> api, QObject *parent = nullptr);
    ~LocationPickerBloc() override;

    void add(Event event);

    // The rectangle asked for: the visible edges on each axis when they span at least 0.02 degree, else the
    // centre +- 0.01 (also when the span is not a number).
    struct Area {
        GeoPoint southWest;
        GeoPoint northEast;
        bool operator==(const Area &) const = default;
    };
    static Area requestArea(const LoadSquaresEvent &visible);

    // The first square in `squares` whose cell is the tap's cell (the shared square grid) and that belongs
    // to a chat; none otherwise (also for coordinates that are no position).
    static std::optional<PointSquare> squareAt(const QList<PointSquare> &squares, double latitude, double longitude);

private:
    QCoro::Task<void> _loadSquares(LoadSquaresEvent event);

    std::shared_ptr<ApiDataSource> m_api;
    std::uint64_t m_loadGeneration = 0;
};

} // namespace moxil
