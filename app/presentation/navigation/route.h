#pragma once

// One row of the route table (route_table.cpp).

#include "presentation/navigation/route_match.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace moxil {

struct Route {
    // Builds the page inside `parent` (the router adds guard and shell around it).
    using PageBuilder = std::function<QWidget *(const RouteMatch &match, QWidget *parent)>;
    // The location that replaces a matching one.
    using Redirect = std::function<QString(const RouteMatch &match)>;
    // Makes the page's state holder, provides it on `host` (the page's parent) and adds its first event.
    // Runs right before the page is built, so behind a guard only once the guard lets the page through.
    using StateHolder = std::function<void(QWidget *host, const RouteMatch &match)>;

    // A top-level route's path starts with "/"; a nested route's path extends its parent's ("info").
    // Segments starting with ":" are path parameters.
    QString path;
    QString name;
    PageBuilder page;
    Redirect redirect;
    StateHolder stateHolder;
    bool inShell = false; // shown inside the main layout
    bool guarded = false; // wrapped in AuthGuard, redirecting to the sign-in route
    bool home = false; // where the router starts and where back steps end
    bool signIn = false; // where guards send a signed-out user
    // On the right-hand panel an opened page goes on top of the panel's pages. A route that replaces the panel
    // (a chat, a point, the map, a creation form) becomes its only page when an opener goes to it; one that
    // stacks over panel pages does so only when its opener sits in the left column, and goes on top of a
    // panel page that opens it, keeping the way back. One that goes over content takes the place of the
    // panel's empty page rather than leaving a way back to it.
    enum class OnPanel { push, replace, replaceFromColumn, pushOverContent };
    OnPanel onPanel = OnPanel::push;
    // The selection a replace stores for the list rows to highlight: the path parameter of that name
    // ("pointId" selects a point, "chatId" a chat), unless the opener names the selected value itself.
    QString selectsChat;
    QString selectsPoint;
    // A page a go replaces is where a back step returns, except a page whose work is done once it leaves (a
    // creation form that opens what it created).
    bool backStep = true;
    QList<Route> routes;  // nested routes
};

} // namespace moxil
