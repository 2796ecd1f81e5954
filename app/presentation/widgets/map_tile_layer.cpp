/*
 * Builds the map view every screen uses: a MapView on the tile source from TileConfig, with dark
 * tiles set from the current theme. A ThemeFollower child, owned by the view and gone with it,
 * resets the dark tiles on each palette or style change.
 */
#include "presentation/widgets/map_tile_layer.h"

#include "core/constants/tile_config.h"
#include "core/theme/app_theme.h"

#include <QEvent>

namespace moxil {

namespace {

// Re-reads the applied theme whenever the view's palette changes (the theme is applied app-wide).
class ThemeFollower : public QObject {
public:
    explicit ThemeFollower(map::MapView *view)
        : QObject(view)
    {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The cast holds because the filter is installed only on the MapView it was built with.
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
            static_cast<map::MapView *>(watched)->setDarkTiles(AppTheme::isDark());
        // Returning false lets the event still reach the view.
        return false;
    }
};

} // namespace

map::TileSource mapTileSource()
{
    return {TileConfig::urlTemplate(), TileConfig::userAgent()};
}

map::MapView *buildMapTileLayer(QWidget *parent)
{
    auto *view = new map::MapView(mapTileSource(), parent);
    view->setDarkTiles(AppTheme::isDark());
    // The view is the parent and owns the follower, so the pointer is not kept.
    new ThemeFollower(view);
    return view;
}

} // namespace moxil
