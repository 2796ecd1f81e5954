#pragma once

// Provides a new MapBloc from the registry on a page's host and starts its first load (the start area), as
// the "/map" route and the panel's map do; the holder is closed and released with the host. Does nothing
// when the registry has no MapBloc (the page then shows the bare map).

class QWidget;

namespace moxil {

class MapBloc;

// The holder provided, or nullptr.
MapBloc *provideMapBloc(QWidget *host);

} // namespace moxil
