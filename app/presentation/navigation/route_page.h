#pragma once

// A route's page as the router shows it and as the one opener puts it on the right-hand panel: the page's
// state holder made and provided right before the page, and a guarded route's routed page wrapped in AuthGuard
// (which builds both only once a user is signed in). A page for the panel takes no guard of its own: the panel
// exists only inside the signed-in layout, whose route is guarded and which goes with its panel at sign-out.
// A builder that throws shows the not-found page with its reason.

#include <QString>

class QWidget;

namespace moxil {

struct Route;
struct RouteMatch;

enum class RoutePagePlace { route, panel };

// `signInLocation` is where a guard sends a signed-out user.
QWidget *buildRoutePage(const Route &route, const RouteMatch &match, const QString &signInLocation,
    QWidget *parent = nullptr, RoutePagePlace place = RoutePagePlace::route);

} // namespace moxil
