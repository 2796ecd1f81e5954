#pragma once

// Where the map was left while the application runs. The map tab's page is built anew on every visit (a tab
// change replaces the shell, a back step rebuilds the tab), so without this it would start over at the start
// area and the user's position every time. One in the registry for the process; nothing is stored on disk.

#include <optional>

namespace moxil {

struct MapCamera {
    double latitude = 0;
    double longitude = 0;
    double zoom = 0;
};

class MapCameraMemory {
public:
    std::optional<MapCamera> camera() const { return m_camera; }
    void remember(const MapCamera &camera) { m_camera = camera; }

private:
    std::optional<MapCamera> m_camera;
};

} // namespace moxil
