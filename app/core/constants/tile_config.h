#pragma once

// Where map tiles come from. The production tile server (OpenStreetMap's) is built in; MOXIL_TILE_URL
// overrides the URL template (tests and scripts/run point it at a loopback server) and MOXIL_TILE_USER_AGENT
// the "User-Agent" header, which OpenStreetMap's tile policy requires to name the application.

#include <QByteArray>
#include <QString>

namespace moxil {

struct TileConfig {
    TileConfig() = delete;

    static constexpr const char *productionUrlTemplate = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";
    static constexpr const char *urlTemplateVariable = "MOXIL_TILE_URL";
    static constexpr const char *userAgentVariable = "MOXIL_TILE_USER_AGENT";
    // The map component's name and, in parentheses, the application's identifier.
    static constexpr const char *defaultUserAgent = "MoxilMap/1.0 (app.moxil.desktop)";

    // Read afresh on every call.
    static QString urlTemplate();
    static QByteArray userAgent();
};

} // namespace moxil
