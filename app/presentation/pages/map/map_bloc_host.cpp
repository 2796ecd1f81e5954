/*
 * Creates a MapBloc from the service locator, provides it on a host widget and queues its first
 * load for the start area. A small QObject child of the host holds the shared pointer, so the
 * holder lives until the host deletes its children.
 */
#include "presentation/pages/map/map_bloc_host.h"

#include "core/di/provider.h"
#include "core/di/service_locator.h"
#include "presentation/bloc/map/map_bloc.h"
#include "presentation/navigation/route_inputs.h"

#include <QWidget>

#include <memory>

namespace moxil {

namespace {

// Keeps the holder alive as long as the host and closes it on the way out.
class MapBlocOwner : public QObject {
public:
    MapBlocOwner(std::shared_ptr<MapBloc> bloc, QObject *parent)
        : QObject(parent)
        , m_bloc(std::move(bloc))
    {
    }
    // Runs when the host deletes this child, so the holder is closed at the same moment the host
    // goes away.
    ~MapBlocOwner() override { m_bloc->close(); }

private:
    std::shared_ptr<MapBloc> m_bloc;
};

} // namespace

MapBloc *provideMapBloc(QWidget *host)
{
    if (!host || !sl.isRegistered<MapBloc>())
        return nullptr;
    std::shared_ptr<MapBloc> bloc = sl.get<MapBloc>();
    // The raw pointer is taken before the shared pointer is moved into the owner, because `bloc`
    // is empty after the move.
    MapBloc *raw = bloc.get();
    // Parented to the host so Qt deletes it with the host; no pointer to it is kept.
    new MapBlocOwner(std::move(bloc), host);
    provide<MapBloc>(host, raw);
    const MapArea area = initialMapArea();
    raw->add(LoadMapDataEvent { area.southwest, area.northeast });
    return raw;
}

} // namespace moxil
