// The router over the application's route table (paths, names, nesting and redirects as they are; each page
// a plain widget, without guard or shell) with hostile locations, path parameters and queries. Any location
// shows some page; a location built from a named route with non-empty parameters shows a page, and when that
// is the named route, it receives exactly those parameters and that query; the link redirects hand their
// parameters on unchanged.
//
// Input: byte mode % 3, then
//   0: a location;
//   1: a route-name choice byte, one text per path parameter of the route, then query keys and values;
//   2: a redirect choice byte and two texts (the link's parts).

#include "presentation/navigation/app_router.h"
#include "presentation/navigation/route.h"
#include "presentation/shell/route_table.h"

#include "fuzz_input.h"

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

using namespace moxil;

namespace {

AppRouter *router = nullptr;
QList<QPair<QString, QStringList>> namedRoutes; // name, its path parameters in pattern order

[[noreturn]] void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "router_fuzz: %s: %s\n", what, qPrintable(detail));
    std::abort();
}

QWidget *plainPage(const RouteMatch &match, QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(match.name);
    return page;
}

void stub(QList<Route> &routes, const QString &parentPattern)
{
    for (Route &route : routes) {
        const QString pattern
            = route.path.startsWith(QLatin1Char('/')) ? route.path : parentPattern + QLatin1Char('/') + route.path;
        if (route.page)
            route.page = plainPage;
        route.stateHolder = nullptr;
        route.guarded = false;
        route.inShell = false;
        if (!route.name.isEmpty()) {
            QStringList parameters;
            for (const QString &segment : pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts))
                if (segment.startsWith(QLatin1Char(':')))
                    parameters << segment.mid(1);
            namedRoutes.append({ route.name, parameters });
        }
        stub(route.routes, pattern);
    }
}

QString encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Goes to `location` and returns what the top page received.
RouteMatch show(const QString &location)
{
    router->go(location);
    const QList<RouteMatch> matches = router->matches();
    if (matches.isEmpty() || !router->topPage())
        fail("no page for", location);
    // Every parameter a route receives is named in its pattern.
    for (const RouteMatch &match : matches) {
        for (auto it = match.pathParameters.constBegin(); it != match.pathParameters.constEnd(); ++it)
            if (!match.routePath.contains(QLatin1Char(':') + it.key()))
                fail("a parameter its route does not name", location + QStringLiteral(" ") + it.key());
    }
    return matches.last();
}

void expectParameter(const RouteMatch &match, const char *name, const QString &key, const QString &value, bool query,
    const QString &location)
{
    if (match.name != QLatin1String(name))
        fail("the redirect led elsewhere", location + QStringLiteral(" -> ") + match.location);
    const QString got = query ? match.queryParameters.value(key) : match.pathParameter(key);
    if (got != value)
        fail("the redirect changed a parameter", location + QStringLiteral(" -> ") + match.location);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "%s\n", qPrintable(text));
            std::abort();
        }
    });
    new QApplication(*argc, *argv);
    QList<Route> routes = routeTable();
    stub(routes, QString());
    router = new AppRouter(routes);
    (void)router->rootNavigator();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    switch (input.byte() % 3) {
    case 0:
        (void)show(input.text());
        break;
    case 1: {
        const auto &[name, keys] = namedRoutes.at(input.byte() % namedRoutes.size());
        AppRouter::Parameters path;
        bool complete = true;
        for (const QString &key : keys) {
            path.insert(key, input.text());
            complete = complete && !path.value(key).isEmpty();
        }
        AppRouter::Parameters query;
        while (!input.empty() && query.size() < 4) {
            const QString key = input.text();
            query.insert(key, input.text());
        }
        const QString location = router->namedLocation(name, path, query);
        if (!complete) {
            if (!location.isEmpty())
                fail("a location with an empty parameter", location);
            break;
        }
        if (location.isEmpty())
            fail("no location for a named route", name);
        const RouteMatch match = show(location);
        if (!match.error.isEmpty())
            fail("a named route's location matches nothing", location);
        if (match.name != name)
            break; // an earlier route of the table takes the same path ("/chats/create")
        if (match.pathParameters != path)
            fail("path parameters changed on the way", location);
        if (match.queryParameters != query)
            fail("the query changed on the way", location);
        break;
    }
    default: {
        const int which = input.byte() % 3;
        const QString first = input.text();
        const QString second = input.text();
        if (first.isEmpty())
            break;
        if (which == 0) {
            const QString location = QStringLiteral("/l/") + encoded(first);
            expectParameter(show(location), "user-profile", QStringLiteral("username"), first, false, location);
        } else if (which == 1) {
            // "create" and "new-direct" are pages of their own beside the chat.
            if (first == QLatin1String("create") || first == QLatin1String("new-direct") || second.isEmpty())
                break;
            const QString location = QStringLiteral("/l/") + encoded(first) + QLatin1Char('/') + encoded(second);
            const RouteMatch match = show(location);
            expectParameter(match, "chat", QStringLiteral("chatId"), first, false, location);
            expectParameter(match, "chat", QStringLiteral("messageId"), second, true, location);
        } else {
            const QString location = QStringLiteral("/referral/") + encoded(first);
            expectParameter(show(location), "register", QStringLiteral("referralToken"), first, true, location);
        }
        break;
    }
    }
    // Pages replaced by this navigation go now, not at the end of the run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
