#pragma once

// The application's icon, drawn from the logo's mark (packaging/moxil.svg) and embedded as the PNG sizes a
// desktop asks for, so that no image plug-in is needed to show it.

#include <QIcon>

namespace moxil {

QIcon applicationIcon();

} // namespace moxil
