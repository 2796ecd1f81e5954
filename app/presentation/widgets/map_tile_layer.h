#pragma once

// The map every screen shows: the shared map widget on the configured tile server, its tiles inverted in
// the dark theme (and switched when the theme changes while it is shown).

#include "map/map_view.h"

namespace moxil {

// The tile server and "User-Agent" of the settings.
map::TileSource mapTileSource();

// A map view on the configured tiles that follows the applied theme.
map::MapView *buildMapTileLayer(QWidget *parent);

} // namespace moxil
