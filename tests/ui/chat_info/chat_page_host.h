#pragma once

// A narrow window with a router of its own whose "/chats" shows an empty page, as the chat information pages
// expect around them (their back step and "leave" go there).

#include "core/di/provider.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/route.h"

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace moxil::test {

class ChatPageHost {
public:
    ChatPageHost()
        : router(QList<Route> { blank(QStringLiteral("/chats"), true), blank(QStringLiteral("/start")) })
    {
        window.resize(600, 900);
        new QVBoxLayout(&window);
        provide<AppRouter>(&window, &router);
        router.go(QStringLiteral("/start"));
    }

    template<typename Page> Page *show(Page *page)
    {
        window.layout()->addWidget(page);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return page;
    }

    QWidget window;
    AppRouter router;

private:
    static Route blank(const QString &path, bool home = false)
    {
        Route route;
        route.path = path;
        route.home = home; // where leaving a chat ends
        route.page = [](const RouteMatch &, QWidget *parent) { return new QWidget(parent); };
        return route;
    }
};

} // namespace moxil::test
