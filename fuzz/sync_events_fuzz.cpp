// Frames as the backend pushes them over the web socket, through the real link (FakeBackend sends them on a
// loopback connection), its decoding and the synchronisation service's handlers, into a real cache file. A
// frame the server answers about later (a chat fetched for a message of an unknown chat) gets a reply body
// from the input too. Whatever arrives, nothing crashes, the link stays open and the cache reads back.
//
// An input that starts with NUL is a change set instead: the body GET /sync answers with 200 to a
// synchronisation run to its end (a sign-in's, a reconnect's).
//
// Input: the frame text, then optionally NUL and the body GET /chats/<id> answers with 200 (else 404); or
// NUL and the body of GET /sync.

#include "messaging_stack.h"

#include "fuzz_input.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace moxil;

namespace {

fuzz::MessagingStack *stack = nullptr;
QByteArray chatReply;
bool chatReplySet = false;
int sentinelsSeen = 0;
int inputs = 0;

const char *const sentinelType = "fuzz_sentinel";

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    QTemporaryDir &dir = fuzz::startProcess();
    new QCoreApplication(*argc, *argv);
    stack = new fuzz::MessagingStack(dir.path() + QStringLiteral("/client"), true);
    // The encryption store opens now rather than at the first encrypted message, so that the exit handler
    // registered below runs before the encryption service's own.
    (void)fuzz::await(SignalService::instance());
    std::atexit([] { stack->close(); });
    stack->backend->route("GET", QStringLiteral("/chats/[^/]+"), [](const test::RecordedRequest &, const auto &) {
        if (!chatReplySet)
            return test::Reply::json(404, { { "error", "Not found" } });
        return test::Reply::raw(200, chatReply, "application/json");
    });
    QObject::connect(
        stack->socket.get(), &SocketDataSource::events, stack->socket.get(), [](const nlohmann::json &event) {
            const auto type = event.find("type");
            if (type != event.end() && *type == sentinelType)
                ++sentinelsSeen;
        });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    const QString frame = input.text();
    chatReplySet = !input.empty();
    chatReply = input.rest();

    stack->backend->clearRequests();
    if (size > 0 && data[0] == 0) {
        // A synchronisation handles its failures (a fallback of plain requests); only the cache's reach the caller.
        stack->backend->reply("GET", QStringLiteral("/sync"), test::Reply::raw(200, chatReply, "application/json"));
        try {
            fuzz::await(stack->sync->forceSync());
        } catch (const std::exception &error) {
            std::fprintf(stderr, "a synchronisation failed: %s\n", error.what());
            std::abort();
        }
    } else {
        // The frame, then a frame of the harness's own: once that one is published, the link has handled the
        // fuzzed one and started its handler.
        const int expected = sentinelsSeen + 1;
        stack->backend->pushFrame(frame);
        stack->backend->pushJson({ { "type", sentinelType }, { "data", nullptr } });
        if (!fuzz::spinUntil([expected] { return sentinelsSeen >= expected; }))
            fuzz::fail("the link did not deliver the frames");
    }
    stack->settle(8);
    if (!stack->socket->isConnected())
        fuzz::fail("a frame closed the link");

    // What the handlers wrote reads back: a row the cache took but cannot read would break the screens.
    const QByteArray bytes = frame.toUtf8();
    const nlohmann::json decoded = nlohmann::json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    QString chatId = QStringLiteral("7");
    if (decoded.is_object() && decoded.contains("data") && decoded["data"].is_object()) {
        const nlohmann::json &chat = decoded["data"].value("chat_id", nlohmann::json());
        if (chat.is_string())
            chatId = QString::fromStdString(chat.get<std::string>());
        else if (chat.is_number_integer())
            chatId = QString::number(chat.get<std::int64_t>());
    }
    try {
        (void)fuzz::await(stack->db->getChats());
        (void)fuzz::await(stack->db->getMessages(chatId));
        (void)fuzz::await(stack->db->getFavoritePoints());
        (void)fuzz::await(stack->db->getSyncMeta());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "reading the cache back failed: %s\n", error.what());
        std::abort();
    }

    // The cache only grows: start afresh now and then.
    if (++inputs % 2000 == 0)
        fuzz::await(stack->db->clearAll());
    return 0;
}
