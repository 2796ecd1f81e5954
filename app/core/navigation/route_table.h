#pragma once

// The application's route table, in matching order.

#include "core/navigation/route.h"

#include <QList>

namespace moxil {

QList<Route> routeTable();

} // namespace moxil
