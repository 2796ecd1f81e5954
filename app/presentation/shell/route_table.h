#pragma once

// The application's route table, in matching order.

#include "presentation/navigation/route.h"

#include <QList>

namespace moxil {

QList<Route> routeTable();

} // namespace moxil
