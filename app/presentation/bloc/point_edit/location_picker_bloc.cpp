/*
 * Turns the visible map area into a squares request and matches a tap against the squares it
 * returned. add() passes a load event to _loadSquares, which the base Bloc runs as a task. That
 * coroutine widens a too-narrow view through requestArea, awaits the API, unwraps the list and
 * replaces the state's squares, counting the load. squareAt is static and reads only the list it
 * is given, so the page matches taps against whatever state it last received.
 */
#include "presentation/bloc/point_edit/location_picker_bloc.h"
#include "core/utils/log_categories.h"

#include "core/utils/errors.h"
#include "data/datasources/remote/api_data_source.h"
#include "domain/entities/square_grid.h"

#include <QDebug>

#include <nlohmann/json.hpp>

#include <cmath>

namespace moxil {

LocationPickerBloc::LocationPickerBloc(std::shared_ptr<ApiDataSource> api, QObject *parent)
    : Bloc(LocationPickerState {}, parent)
    , m_api(std::move(api))
{
}

LocationPickerBloc::~LocationPickerBloc() = default;

void LocationPickerBloc::add(Event event)
{
    if (auto *load = std::get_if<LoadSquaresEvent>(&event))
        run(_loadSquares(*load));
}

LocationPickerBloc::Area LocationPickerBloc::requestArea(const LoadSquaresEvent &v)
{
    // Example: north 50.01 and south 50.00 span 0.01, which is below 0.02, so latitude becomes
    // centre ± 0.01; a span of 0.03 keeps the edges as given.
    constexpr double minSpan = 0.02;
    constexpr double halfFallback = 0.01;
    Area area;
    // A NaN difference fails the comparison and takes the fallback.
    if (v.north - v.south >= minSpan) {
        area.southWest.latitude = v.south;
        area.northEast.latitude = v.north;
    } else {
        area.southWest.latitude = v.centre.latitude - halfFallback;
        area.northEast.latitude = v.centre.latitude + halfFallback;
    }
    if (v.east - v.west >= minSpan) {
        area.southWest.longitude = v.west;
        area.northEast.longitude = v.east;
    } else {
        area.southWest.longitude = v.centre.longitude - halfFallback;
        area.northEast.longitude = v.centre.longitude + halfFallback;
    }
    return area;
}

std::optional<PointSquare> LocationPickerBloc::squareAt(
    const QList<PointSquare> &squares, double latitude, double longitude)
{
    // Non-finite or out-of-range taps return none before the loop, so sameSquare never sees them.
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::abs(latitude) > 90 || std::abs(longitude) > 180)
        return std::nullopt;
    const GeoPoint tap { latitude, longitude };
    for (const PointSquare &square : squares) {
        try {
            // The first square in the tap's cell ends the search even when it has no chat, so a
            // later square in the same cell with a chat is never looked at.
            if (squaregrid::sameSquare(GeoPoint { square.latitude, square.longitude }, tap))
                return square.hasChatId ? std::optional<PointSquare>(square) : std::nullopt;
        } catch (const std::exception &) {
            continue; // a square whose position is no coordinate matches nothing
        }
    }
    return std::nullopt;
}

QCoro::Task<void> LocationPickerBloc::_loadSquares(LoadSquaresEvent event)
{
    QPointer<LocationPickerBloc> alive(this);
    // Taken before the await. A later load increments the counter, and this one then sees a
    // different value after its await and drops its reply.
    const std::uint64_t generation = ++m_loadGeneration;
    const Area area = requestArea(event);
    try {
        const nlohmann::json reply = co_await m_api->getSquaresInBounds(area.northEast, area.southWest);
        // The pointer check comes first, so the member counter of a destroyed bloc is never read.
        if (!alive || generation != m_loadGeneration)
            co_return;
        QList<PointSquare> squares;
        const nlohmann::json *list = &reply;
        // The list itself, or wrapped under "squares"/"data" by the reply reader.
        if (reply.is_object()) {
            // "squares" wins over "data" when both exist. A key that holds a non-list still ends
            // in the format error below.
            if (reply.contains("squares"))
                list = &reply["squares"];
            else if (reply.contains("data"))
                list = &reply["data"];
        }
        if (!list->is_array())
            throw FormatError(QStringLiteral("squares: the reply is not a list"));
        for (const nlohmann::json &item : *list)
            squares.append(PointSquare::fromJson(item));
        LocationPickerState next = state();
        next.squares = std::move(squares);
        ++next.loads;
        emitState(next);
    } catch (const std::exception &error) {
        if (alive)
            qCDebug(screenLog).noquote() << "_loadSquares error:" << error.what();
    }
}

} // namespace moxil
