// The dev server's incremental synchronisation: the user's chats, the messages sent after a time, every
// deleted message and the balance.

#include "demo_route_set.h"
#include "demo_world.h"

#include "core/utils/date_time.h"

namespace moxil::devserver {

namespace {

// Answers GET /sync with every chat the user belongs to, the messages in those chats sent strictly
// after the "since" time, all deleted message ids, and the balance. sync_at gives the server time
// for the next "since". micros converts a QDateTime into microseconds so it can be compared with
// DateTime::micros().
qint64 micros(const QDateTime &at)
{
    return at.toMSecsSinceEpoch() * 1000;
}

class SyncRoutes : public DemoRouteSet {
public:
    using DemoRouteSet::DemoRouteSet;

    void installSync()
    {
        on("GET", QStringLiteral("/sync"), [this](const RecordedRequest &request, const auto &, qint64 userId) {
            const std::optional<DateTime> since = DateTime::parseIso(queryValue(request, "since"));
            // A missing or unparsable "since" is refused rather than treated as a full sync.
            if (!since)
                return badRequest("since must be an ISO-8601 time");
            json chats = json::array();
            json messages = json::array();
            for (const DemoChat *chat : m_world.chatsOf(userId)) {
                chats.push_back(m_world.chatJson(*chat, userId));
                for (const DemoMessage &message : m_world.messages(chat->id)) {
                    // Strictly greater, so a message sent exactly at "since" is not sent again.
                    if (micros(message.sentAt) > since->micros())
                        messages.push_back(m_world.messageJson(message));
                }
            }
            json deleted = json::array();
            // Every deleted id is returned as a string, whatever the "since" time or chat.
            for (const qint64 id : m_world.deletedMessageIds())
                deleted.push_back(std::to_string(id));
            // Only the demo user has a wallet here, so every other user gets a balance of 0.
            return ok({ { "chats", chats }, { "messages", messages }, { "deleted_message_ids", deleted },
                { "balance", userId == m_world.demoUserId() ? m_world.balance() : 0 },
                { "sync_at", isoUtc(QDateTime::currentDateTimeUtc()) } });
        });
    }
};

} // namespace

void installSyncRoute(FakeBackend &backend, DemoWorld &world)
{
    std::make_shared<SyncRoutes>(backend, world)->installSync();
}

} // namespace moxil::devserver
