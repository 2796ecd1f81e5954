/*
 * Builds a route's page through one closure that can wrap the page in a state-holder host, and
 * either calls that closure at once or hands it to AuthGuard to call once a user is signed in.
 */
#include "presentation/navigation/route_page.h"

#include "presentation/navigation/auth_guard.h"
#include "presentation/navigation/not_found_page.h"
#include "presentation/navigation/route.h"

#include <QLoggingCategory>
#include <QVBoxLayout>

#include <exception>

Q_LOGGING_CATEGORY(routePageLog, "moxil.router", QtInfoMsg)

namespace moxil {

QWidget *buildRoutePage(
    const Route &route, const RouteMatch &match, const QString &signInLocation, QWidget *parent, RoutePagePlace place)
{
    // Page builder and state-holder hook are copied: a guard builds its page later.
    Route::PageBuilder build = route.page;
    Route::StateHolder makeHolder = route.stateHolder;
    auto buildContent = [build, makeHolder, match](QWidget *parent) -> QWidget * {
        try {
            if (!makeHolder)
                return build(match, parent);
            // The holder is made and provided on this zero-margin host before the page is built
            // inside it, so it already exists when the page is constructed.
            auto *holderHost = new QWidget(parent);
            holderHost->setObjectName(QStringLiteral("stateHolderHost"));
            auto *holderLayout = new QVBoxLayout(holderHost);
            holderLayout->setContentsMargins(0, 0, 0, 0);
            makeHolder(holderHost, match);
            holderLayout->addWidget(build(match, holderHost));
            return holderHost;
        } catch (const std::exception &error) {
            qCWarning(routePageLog).noquote() << "Building" << match.location << "failed:" << error.what();
            return new NotFoundPage(QString::fromUtf8(error.what()), parent);
        }
    };
    if (route.guarded && place == RoutePagePlace::route)
        return new AuthGuard(buildContent, signInLocation, parent);
    return buildContent(parent);
}

} // namespace moxil
