#pragma once

// The dev server's routes over the demo world, registered on the fake backend after its own (so these win):
// the user's chats and their messages, territory and map queries, points, events and check-ins, the wallet,
// notifications, search, name routing and "/sync", in the reply forms the client reads. Every route below
// "/api" needs a valid bearer token; the tiles ("/tiles/{z}/{x}/{y}.png") need none.

namespace moxil::test {
class FakeBackend;
}

namespace moxil::devserver {

class DemoWorld;
class TileRenderer;

void installDemoRoutes(moxil::test::FakeBackend &backend, DemoWorld &world);
void installTileRoute(moxil::test::FakeBackend &backend, TileRenderer &renderer);

} // namespace moxil::devserver
