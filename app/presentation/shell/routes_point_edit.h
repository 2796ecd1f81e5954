#pragma once

// The page builders of the point creation and points list routes, used by the route table.

#include "presentation/navigation/route.h"

namespace moxil {

QWidget *pointCreateMapRoutePage(const RouteMatch &match, QWidget *parent);
QWidget *pointsListRoutePage(const RouteMatch &match, QWidget *parent);

} // namespace moxil
