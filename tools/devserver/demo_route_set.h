#pragma once

// What the sections of the dev server's base routes share: the object each section's handlers hold (so it lives
// exactly as long as the backend's route table), and the sections, which installDemoRoutes installs in the
// order listed here.

#include "demo_replies.h"

#include <memory>

namespace moxil::devserver {

class DemoWorld;

class DemoRouteSet : public std::enable_shared_from_this<DemoRouteSet> {
public:
    DemoRouteSet(FakeBackend &backend, DemoWorld &world)
        : m_backend(backend)
        , m_world(world)
    {
    }
    virtual ~DemoRouteSet() = default;

protected:
    void on(const QByteArray &method, const QString &pattern, UserHandler handler)
    {
        onSignedIn(m_backend, shared_from_this(), method, pattern, std::move(handler));
    }

    FakeBackend &m_backend;
    DemoWorld &m_world;
};

// The user's chats, a chat by id or name, its members and leaderboard, direct chats and leaving (demo_routes.cpp).
void installChatRoutes(FakeBackend &backend, DemoWorld &world);
// A chat's territory with its neighbours, adding, attacking and upgrading squares, the map's rectangle queries.
void installTerritoryRoutes(FakeBackend &backend, DemoWorld &world);
// A chat's message pages, sending, a message's context, reactions, pins and deletion.
void installMessageRoutes(FakeBackend &backend, DemoWorld &world);
// Points by chat, id and name, favourites, a point's events, and check-ins with the day's counters.
void installPointAndCheckinRoutes(FakeBackend &backend, DemoWorld &world);
// The wallet with its months, notifications and the (empty) block list.
void installWalletRoutes(FakeBackend &backend, DemoWorld &world);
// Name routing and search: resolving a name, a user by name, people search and the universal search.
void installLookupRoutes(FakeBackend &backend, DemoWorld &world);
// "/sync": the user's chats, messages since a time, deletions and the balance.
void installSyncRoute(FakeBackend &backend, DemoWorld &world);

} // namespace moxil::devserver
