/*
 * Builds the point creation map page, which reads nothing from the match, and the points list,
 * whose chatId comes from PointsListInputs.
 */
#include "presentation/shell/routes_point_edit.h"

#include "presentation/navigation/route_inputs.h"
#include "presentation/pages/point/point_create_map_page.h"
#include "presentation/pages/point/points_list_screen.h"

namespace moxil {

QWidget *pointCreateMapRoutePage(const RouteMatch &, QWidget *parent)
{
    return new PointCreateMapPage(parent);
}

QWidget *pointsListRoutePage(const RouteMatch &match, QWidget *parent)
{
    return new PointsListScreen(PointsListInputs::from(match).chatId, parent);
}

} // namespace moxil
