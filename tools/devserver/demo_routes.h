#pragma once

// The dev server's routes over the demo world, registered on the fake backend after its own (so these win):
// the user's chats and their messages, territory and map queries, points, events and check-ins, the wallet,
// notifications, search, name routing and "/sync", in the reply forms the client reads. Every route below
// "/api" needs a valid bearer token; the tiles ("/tiles/{z}/{x}/{y}.png") need none.

class QObject;

namespace moxil::test {
class FakeBackend;
}

namespace moxil::devserver {

class DemoWorld;
class TileRenderer;

void installDemoRoutes(moxil::test::FakeBackend &backend, DemoWorld &world);
void installTileRoute(moxil::test::FakeBackend &backend, TileRenderer &renderer);
// Point details, renewal and reports, events with their QR tokens and scans (demo_routes_points.cpp); installed
// after installDemoRoutes, whose point and event reads these replace.
void installPointRoutes(moxil::test::FakeBackend &backend, DemoWorld &world);
// The conversation's history, reports, blocks, joins and the demo peer who writes now and then (a timer owned
// by `owner`; MOXIL_DEMO_PEER_INTERVAL_MS sets its interval, 45 s by default).
void installChatDemo(moxil::test::FakeBackend &backend, DemoWorld &world, QObject *owner);
// A chat's information pages: editing the profile and username (with its history), the message lifetime,
// clearing the history and the notification switch, with the refusals the edit page shows.
void installChatInfoDemo(moxil::test::FakeBackend &backend, DemoWorld &world);
// The account pages: login sessions, blocked users, username history, reputation events and histories, other
// users' chats and points, the wallet's past months, a payment session and notifications of every kind.
void installAccountDemoRoutes(moxil::test::FakeBackend &backend, DemoWorld &world);

// Chat administration and creation: members with roles and rights, bans, deleting a user's messages, and
// founding a chat on a free square for one Tolven (refused for a taken square, an empty wallet or an
// unconfirmed e-mail address).
void installChatAdminDemo(moxil::test::FakeBackend &backend, DemoWorld &world);

// Point creation and editing: the permission and cost of a picked square, the creation (with its refusals:
// insufficient funds, unconfirmed e-mail, not allowed, no permission, low reputation), updates, deletion, the
// base cost and the point's username with its reserved history.
void installPointEditDemo(moxil::test::FakeBackend &backend, DemoWorld &world);

// The chats list's referral invites: a fresh token for each request of a chat's member.
void installChatsListDemo(moxil::test::FakeBackend &backend, DemoWorld &world);

} // namespace moxil::devserver
