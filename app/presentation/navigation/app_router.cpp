#include "presentation/navigation/app_router.h"

#include "core/di/provider.h"
#include "presentation/navigation/focus_landing.h"
#include "presentation/navigation/not_found_page.h"
#include "presentation/navigation/page_leaving.h"
#include "presentation/navigation/route.h"
#include "presentation/navigation/route_page.h"
#include "presentation/navigation/route_resolution.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

Q_LOGGING_CATEGORY(routerLog, "moxil.router", QtInfoMsg)

namespace moxil {

namespace {

constexpr int maxBackSteps = 50; // remembered locations to go back to; older ones are forgotten

// The location of the first top-level route the table marks with `flag`, or `fallback`.
QString markedLocation(const QList<Route> &routes, bool Route::*flag, const QString &fallback)
{
    for (const Route &route : routes) {
        if (route.*flag)
            return route.path;
    }
    return fallback;
}

} // namespace

struct AppRouter::Private {
    enum class Mode { Go, Push };

    struct Entry {
        QPointer<QWidget> widget;
        const Route *route = nullptr; // null for the not-found page
        RouteMatch match;
        QString location; // the page's own location
        int group = 0;    // pages of one push leave together
        FocusMemory coveredFocus; // the control that had the focus when a page was put over this one
    };

    struct NewPage {
        const Route *route;
        RouteMatch match;
        QString location;
    };

    AppRouter *q;
    QList<Route> routes;
    ShellFrame shellFrame;
    QMap<QString, QString> namedPatterns;
    QString homeLocation; // the table's home route: where back steps end and the first navigator starts
    QString signInLocation; // the table's sign-in route: where guards send a signed-out user
    QString initialLocation;
    QPointer<QStackedWidget> navigator;
    QList<Entry> entries;
    const Route *replacedRoute = nullptr; // while a navigation shows its pages: the route of the old top

    // Where back steps lead once nothing can be popped: the locations that gos replaced, newest last. A go to a
    // tab or to the sign-in screen starts afresh; a go that a back step makes records nothing.
    struct Visit {
        QString location;
        QVariant extra;
        FocusMemory focus; // the control that had the focus there: a back step gives it back, as a pop does
    };
    QList<Visit> backSteps;
    bool goingBack = false;
    FocusMemory returningFocus; // while a back step shows the page it goes back to

    void rememberVisit(const QList<NewPage> &pages, qsizetype kept)
    {
        if (goingBack || pages.isEmpty())
            return;
        const NewPage &target = pages.last();
        if (target.route && (target.route->inShell || target.match.path == signInLocation)) {
            backSteps.clear();
            return;
        }
        // A stack that keeps its lower pages leads back through them; only a stack replaced whole is remembered.
        if (kept > 0 || entries.isEmpty() || entries.last().match.path == signInLocation)
            return;
        if (entries.last().route && !entries.last().route->backStep)
            return; // a finished form is not gone back to
        const Entry &replaced = entries.last();
        backSteps.append({ replaced.location, replaced.match.extra, rememberFocus(replaced.widget) });
        if (backSteps.size() > maxBackSteps)
            backSteps.removeFirst();
    }

    QList<NewPage> pagesOf(const RouteResolution &resolution) const
    {
        QList<NewPage> pages;
        if (!resolution.error.isEmpty()) {
            RouteMatch match;
            match.location = resolution.location;
            match.path = locationPath(resolution.location);
            match.error = resolution.error;
            pages.append({nullptr, match, resolution.location});
            return pages;
        }
        for (qsizetype i = 0; i < resolution.steps.size(); ++i) {
            const RouteStep &step = resolution.steps.at(i);
            const bool last = i + 1 == resolution.steps.size();
            pages.append({step.route, step.match, last ? resolution.location : step.match.matchedLocation});
        }
        return pages;
    }

    QStackedWidget *ensureNavigator()
    {
        if (!navigator) {
            entries.clear();
            auto *widget = new QStackedWidget;
            widget->setObjectName(QStringLiteral("rootNavigator"));
            provide<AppRouter>(widget, q);
            QObject::connect(widget, &QObject::destroyed, q, [this] { entries.clear(); });
            navigator = widget;
        }
        return navigator;
    }

    // An empty page of the stack, already on the navigator.
    QWidget *newHost()
    {
        auto *host = new QWidget;
        host->setObjectName(QStringLiteral("routePage"));
        auto *layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        navigator->addWidget(host);
        return host;
    }

    // The page of one route, inside a host that sits on the navigator before anything is built, so the
    // page's constructor already finds what the tree provides.
    QWidget *buildPage(const NewPage &page)
    {
        QWidget *host = newHost();
        auto *layout = static_cast<QVBoxLayout *>(host->layout());

        QWidget *content = nullptr;
        if (!page.route) {
            content = new NotFoundPage(page.match.error, host);
        } else {
            content = buildRoutePage(*page.route, page.match, signInLocation, host);
            if (page.route->inShell && shellFrame)
                content = shellFrame(content, page.match.path);
        }
        layout->addWidget(content);
        return host;
    }

    static bool samePage(const Entry &entry, const NewPage &page)
    {
        return entry.widget && entry.route == page.route && entry.location == page.location
            && entry.match.extra == page.match.extra && entry.match.error == page.match.error;
    }

    void navigate(const QString &location, const QVariant &extra, Mode mode)
    {
        ensureNavigator();
        const QList<NewPage> pages = pagesOf(resolveLocation(routes, location, extra));

        QList<Entry> next;
        qsizetype kept = 0;
        if (mode == Mode::Go) {
            // A page that stays where it is keeps its widget, so going again to what is shown changes nothing.
            while (kept < pages.size() && kept < entries.size() && entries.at(kept).group == kept
                   && samePage(entries.at(kept), pages.at(kept))
                   && (kept + 1 >= entries.size() || entries.at(kept + 1).group != kept)) {
                next.append(entries.at(kept));
                ++kept;
            }
        } else {
            next = entries;
        }
        const int pushGroup = entries.isEmpty() ? 0 : entries.last().group + 1;
        for (qsizetype i = kept; i < pages.size(); ++i) {
            const NewPage &page = pages.at(i);
            Entry entry;
            entry.route = page.route;
            entry.match = page.match;
            entry.location = page.location;
            entry.group = mode == Mode::Go ? int(i) : pushGroup;
            entry.widget = buildPage(page);
            next.append(entry);
        }
        if (kept < pages.size() && !returningFocus.isEmpty())
            next.last().coveredFocus = std::exchange(returningFocus, FocusMemory());

        QList<Entry> removed;
        if (mode == Mode::Go) {
            rememberVisit(pages, kept);
            for (qsizetype i = kept; i < entries.size(); ++i)
                removed.append(entries.at(i));
        }
        const QString before = q->location();
        replacedRoute = entries.isEmpty() ? nullptr : entries.last().route;
        entries = next;
        show();
        replacedRoute = nullptr;
        discard(removed);
        if (q->location() != before || kept != pages.size())
            emit q->locationChanged(q->location());
    }

    void show()
    {
        if (!navigator || entries.isEmpty() || !entries.last().widget)
            return;
        QWidget *previous = navigator->currentWidget();
        Entry &top = entries.last();
        if (previous == top.widget)
            return;
        // The page below the new top keeps the control that had the focus, for when it is on top again (a
        // page of the same route built anew for the new top finds it by its name).
        const FocusMemory focus = rememberFocus(previous);
        Entry *covered = nullptr;
        for (Entry &entry : entries) {
            if (entry.widget == previous && &entry != &top)
                covered = &entry;
        }
        if (!covered && entries.size() > 1 && entries[entries.size() - 2].route
            && entries[entries.size() - 2].route == replacedRoute)
            covered = &entries[entries.size() - 2];
        if (covered && !focus.isEmpty())
            covered->coveredFocus = focus;
        navigator->setCurrentWidget(top.widget);
        if (!top.coveredFocus.isEmpty())
            returnFocus(std::exchange(top.coveredFocus, FocusMemory()), top.widget);
        else
            landFocus(top.widget);
    }

    void discard(const QList<Entry> &removed)
    {
        // Later: a removed page may be the sender of the navigation (a button on it).
        for (const Entry &entry : removed) {
            if (!entry.widget)
                continue;
            announcePageLeaving(entry.widget); // its dialogs go with it
            if (navigator)
                navigator->removeWidget(entry.widget);
            entry.widget->hide();
            entry.widget->setParent(nullptr);
            entry.widget->deleteLater();
        }
    }
};

AppRouter::AppRouter(QList<Route> routes, ShellFrame shellFrame, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    d->q = this;
    d->routes = std::move(routes);
    d->shellFrame = std::move(shellFrame);
    d->namedPatterns = namedPatterns(d->routes);
    d->homeLocation = markedLocation(d->routes, &Route::home, QStringLiteral("/"));
    d->signInLocation = markedLocation(d->routes, &Route::signIn, QString());
    d->initialLocation = d->homeLocation;
}

AppRouter::~AppRouter()
{
    if (d->navigator && QCoreApplication::instance()) {
        QObject::disconnect(d->navigator, nullptr, this, nullptr);
        delete d->navigator.data();
    }
}

void AppRouter::refresh()
{
    if (!d->navigator)
        return;
    QList<Private::Entry> old;
    for (Private::Entry &entry : d->entries) {
        old.append(entry);
        entry.widget = d->buildPage({entry.route, entry.match, entry.location});
    }
    d->show();
    d->discard(old);
}

void AppRouter::go(const QString &location, const QVariant &extra)
{
    d->navigate(location, extra, Private::Mode::Go);
}

void AppRouter::push(const QString &location, const QVariant &extra)
{
    d->navigate(location, extra, Private::Mode::Push);
}

QString AppRouter::namedLocation(const QString &name, const Parameters &pathParameters,
                                 const Parameters &queryParameters) const
{
    const auto pattern = d->namedPatterns.constFind(name);
    if (pattern == d->namedPatterns.constEnd())
        return {};
    return fillPattern(*pattern, pathParameters, queryParameters);
}

void AppRouter::goNamed(const QString &name, const Parameters &pathParameters, const Parameters &queryParameters,
                        const QVariant &extra)
{
    const QString location = namedLocation(name, pathParameters, queryParameters);
    if (location.isEmpty()) {
        qCWarning(routerLog).noquote() << "No location for the route named" << name << pathParameters;
        go(QStringLiteral("/%1").arg(name), extra); // shows the not-found page
        return;
    }
    go(location, extra);
}

void AppRouter::pushNamed(const QString &name, const Parameters &pathParameters,
                          const Parameters &queryParameters, const QVariant &extra)
{
    const QString location = namedLocation(name, pathParameters, queryParameters);
    if (location.isEmpty()) {
        qCWarning(routerLog).noquote() << "No location for the route named" << name << pathParameters;
        push(QStringLiteral("/%1").arg(name), extra);
        return;
    }
    push(location, extra);
}

bool AppRouter::canPop() const
{
    return !d->entries.isEmpty() && d->entries.first().group != d->entries.last().group;
}

void AppRouter::pop()
{
    if (!canPop())
        return;
    const int group = d->entries.last().group;
    QList<Private::Entry> removed;
    while (!d->entries.isEmpty() && d->entries.last().group == group)
        removed.prepend(d->entries.takeLast());
    d->show();
    d->discard(removed);
    emit locationChanged(location());
}

bool AppRouter::canGoBack() const
{
    if (canPop())
        return true;
    if (d->entries.isEmpty())
        return false;
    const Private::Entry &top = d->entries.last();
    if (top.route && top.route->inShell)
        return false; // a tab is where back steps lead
    return top.match.path != d->signInLocation;
}

void AppRouter::goBack()
{
    if (canPop()) {
        pop();
        return;
    }
    if (!canGoBack())
        return;
    if (d->backSteps.isEmpty()) {
        go(d->homeLocation);
        return;
    }
    // Back to where the user came from (a tab, or the page that opened this one with a go).
    const Private::Visit visit = d->backSteps.takeLast();
    const bool wasGoingBack = std::exchange(d->goingBack, true);
    d->returningFocus = visit.focus;
    go(visit.location, visit.extra);
    d->returningFocus = FocusMemory();
    d->goingBack = wasGoingBack;
}

QString AppRouter::location() const
{
    return d->entries.isEmpty() ? QString() : d->entries.last().location;
}

QWidget *AppRouter::rootNavigator()
{
    d->ensureNavigator();
    if (d->entries.isEmpty())
        go(d->initialLocation);
    return d->navigator;
}

QWidget *AppRouter::existingRootNavigator() const
{
    return d->navigator;
}

void AppRouter::setInitialLocation(const QString &location)
{
    if (location.isEmpty() || location == QLatin1String("/"))
        return;
    d->initialLocation = location;
}

QList<QWidget *> AppRouter::pages() const
{
    QList<QWidget *> pages;
    for (const Private::Entry &entry : d->entries)
        pages.append(entry.widget);
    return pages;
}

QList<RouteMatch> AppRouter::matches() const
{
    QList<RouteMatch> matches;
    for (const Private::Entry &entry : d->entries)
        matches.append(entry.match);
    return matches;
}

const QList<Route> &AppRouter::routes() const
{
    return d->routes;
}

QWidget *AppRouter::topPage() const
{
    return d->entries.isEmpty() ? nullptr : d->entries.last().widget.data();
}

QString AppRouter::homeLocation() const
{
    return d->homeLocation;
}

QString AppRouter::signInLocation() const
{
    return d->signInLocation;
}

std::optional<RouteStep> AppRouter::target(const QString &location, const QVariant &extra) const
{
    const RouteResolution resolution = resolveLocation(d->routes, location, extra);
    if (resolution.steps.isEmpty())
        return std::nullopt;
    return resolution.steps.last();
}

} // namespace moxil
