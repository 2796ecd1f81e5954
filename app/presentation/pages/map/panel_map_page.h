#pragma once

// The map in the right-hand panel: the "/map" route's page (a MapPage over a new MapBloc with the route's first
// load), opened through openPage as the panel's only page.

#include <QString>

#include <optional>

namespace moxil {

// Opens the map in the panel, without selection, its search field starting with `initialTag`.
void showMapInPanel(std::optional<QString> initialTag = std::nullopt);

} // namespace moxil
