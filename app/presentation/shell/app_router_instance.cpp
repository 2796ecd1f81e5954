// The application's one router: the navigation mechanics below the pages, given the route table and the
// frame of the tab pages that the shell knows.

#include "presentation/navigation/app_router.h"
#include "presentation/shell/route_table.h"
#include "presentation/shell/shell.h"

namespace moxil {

AppRouter &appRouter()
{
    // Never destroyed: its pages are widgets, which must not outlive the application object.
    static AppRouter *router = new AppRouter(routeTable(), buildShell);
    return *router;
}

} // namespace moxil
