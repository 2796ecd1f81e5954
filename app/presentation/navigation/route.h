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
    bool guarded = false; // wrapped in AuthGuard, redirecting to "/login"
    // A page a go replaces is where a back step returns, except a page whose work is done once it leaves (a
    // creation form that opens what it created).
    bool backStep = true;
    QList<Route> routes;  // nested routes
};

} // namespace moxil
