// The chats list's own requests beyond what the base routes answer: referral invites of a chat.

#include "demo_routes.h"
#include "demo_world.h"

#include "support/fake_backend.h"

#include <QRandomGenerator>
#include <QRegularExpressionMatch>

namespace moxil::devserver {

using moxil::test::FakeBackend;
using moxil::test::RecordedRequest;
using moxil::test::Reply;
using nlohmann::json;

namespace {

// Builds a 12-character token, drawing each character from the alphabet with the global random
// generator. The "- 1" keeps the terminating NUL out of the range.
QString inviteToken()
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
    QString token;
    for (int i = 0; i < 12; ++i)
        token += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet - 1))]);
    return token;
}

} // namespace

void installChatsListDemo(FakeBackend &backend, DemoWorld &world)
{
    // POST "/chats/{id}/referral-invite": a fresh token for a member of the chat, valid for 30 days.
    backend.route("POST", QStringLiteral("/chats/(\\d+)/referral-invite"),
        [&backend, &world](const RecordedRequest &request, const QRegularExpressionMatch &match) {
            // Signed-out callers get unauthorized before any lookup, even when the chat does not
            // exist.
            const FakeBackend::Account *account = backend.authenticated(request);
            if (!account)
                return FakeBackend::unauthorized();
            const DemoChat *chat = world.chatById(match.captured(1).toLongLong());
            if (!chat)
                return Reply::json(404, { { "error", "Chat not found" } });
            if (!chat->member(account->id))
                return Reply::json(403, { { "error", "Only members can invite to this chat" } });
            // Expires 30 days after the request, in ISO format. Each call generates a new token,
            // so two requests return different tokens.
            const QString expires = QDateTime::currentDateTimeUtc().addDays(30).toString(Qt::ISODate);
            return Reply::json(200,
                { { "data",
                    { { "token", inviteToken().toStdString() }, { "chat_id", chat->id },
                        { "expires_at", expires.toStdString() } } } });
        });
}

} // namespace moxil::devserver
