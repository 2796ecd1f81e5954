// The dev server's messages: a chat's pages, sending (pushed to the members' sockets), a message's position,
// reactions, pins and deletion.

#include "demo_route_set.h"
#include "demo_world.h"

#include <algorithm>

namespace moxil::devserver {

namespace {

class MessageRoutes : public DemoRouteSet {
public:
    using DemoRouteSet::DemoRouteSet;

    // A page of the chat's messages, newest first, `offset` counted from the newest.
    Reply page(const DemoChat &chat, const RecordedRequest &request)
    {
        // The flags separate a missing or non-numeric parameter from a real 0. "limit=0" gives an
        // empty page, while a missing limit falls back to 50.
        bool limitOk = false;
        bool offsetOk = false;
        const qint64 limit = queryValue(request, "limit").toLongLong(&limitOk);
        const qint64 offset = queryValue(request, "offset").toLongLong(&offsetOk);
        const QList<DemoMessage> &messages = m_world.messages(chat.id);
        // The limit is clamped to 0..200, and a negative offset counts as 0.
        const qint64 take = limitOk ? std::clamp<qint64>(limit, 0, 200) : 50;
        const qint64 skip = offsetOk ? std::max<qint64>(offset, 0) : 0;
        json list = json::array();
        // Walks back from the end of the chat's list, so the newest message is the last element.
        // With 10 messages, offset 3 and limit 2, i starts at 6 and returns messages[6] and
        // messages[5]. An offset at or past the end starts i below 0 and gives an empty page.
        for (qint64 i = messages.size() - 1 - skip; i >= 0 && qint64(list.size()) < take; --i)
            list.push_back(m_world.messageJson(messages[i]));
        return ok(list);
    }

    // Both send routes use this. The checks run in order: the chat exists (404), the sender is a
    // member (403), the content is not blank (400). A non-member sending blank content therefore
    // gets 403.
    Reply send(DemoChat *chat, const RecordedRequest &request, qint64 userId)
    {
        if (!chat)
            return notFound("Chat not found");
        if (!chat->member(userId))
            return Reply::json(403, { { "error", "Join the chat to write in it" } });
        const QString content = bodyText(request, "content");
        if (content.trimmed().isEmpty())
            return badRequest("content is required");
        QString type = bodyText(request, "type");
        // Any type other than image or video, including a missing one, is stored as text.
        if (type != QLatin1String("image") && type != QLatin1String("video"))
            type = QStringLiteral("text");
        const json message = m_world.messageJson(m_world.addMessage(chat->id, userId, content, type));
        // The unread count rises only for messages from others in chats the demo user belongs to.
        // The demo user's own messages never raise it.
        if (userId != m_world.demoUserId() && chat->member(m_world.demoUserId()))
            ++chat->unreadCount;
        // The push and the HTTP reply carry the same message JSON.
        pushToMembers(*chat, "new_message", message);
        return ok(message);
    }

    // The real-time frame every member's open sockets get (the sender's other windows included).
    void pushToMembers(const DemoChat &chat, const char *type, const json &data)
    {
        for (const DemoMember &member : chat.members)
            m_backend.pushJsonTo(member.userId, { { "type", type }, { "data", data } });
    }

    DemoMessage *messageOf(const QRegularExpressionMatch &match)
    {
        // The route patterns capture only digits in group 1. The result points into the world's
        // storage, or is null when no message has that id.
        return m_world.messageById(match.captured(1).toLongLong());
    }

    void installMessages()
    {
        on("GET", QStringLiteral("/messages/chat/(\\d+)"),
            [this](const RecordedRequest &request, const auto &match, qint64) {
                // This route looks the chat up by numeric id, while the /routing variant below
                // goes through `chatByKey` with the decoded path segment.
                const DemoChat *chat = m_world.chatById(match.captured(1).toLongLong());
                return chat ? page(*chat, request) : notFound("Chat not found");
            });
        on("GET", QStringLiteral("/routing/chat/([^/]+)/messages"),
            [this](const RecordedRequest &request, const auto &match, qint64) {
                const DemoChat *chat = m_world.chatByKey(decoded(match.captured(1)));
                return chat ? page(*chat, request) : notFound("Chat not found");
            });

        on("POST", QStringLiteral("/messages"), [this](const RecordedRequest &request, const auto &, qint64 userId) {
            const auto chatId = bodyValue(request, "chat_id");
            // chat_id may arrive as a JSON string or an integer. Both become the key string that
            // `chatByKey` takes; any other type becomes an empty key.
            const QString key = chatId.is_string() ? QString::fromStdString(chatId.get<std::string>())
                : chatId.is_number_integer()       ? QString::number(chatId.get<qint64>())
                                                   : QString();
            return send(m_world.chatByKey(key), request, userId);
        });
        on("POST", QStringLiteral("/routing/chat/([^/]+)/messages"),
            [this](const RecordedRequest &request, const auto &match, qint64 userId) {
                return send(m_world.chatByKey(decoded(match.captured(1))), request, userId);
            });

        on("GET", QStringLiteral("/messages/(\\d+)/context"),
            [this](const RecordedRequest &, const auto &match, qint64) {
                const DemoMessage *message = messageOf(match);
                if (!message)
                    return notFound("Message not found");
                const QList<DemoMessage> &messages = m_world.messages(message->chatId);
                // The reported offset is the one `page()` would start at to put this message
                // first. With 10 messages and the message at index 7, the offset is 2, and
                // `page()` with offset 2 begins at index 7.
                for (qsizetype i = 0; i < messages.size(); ++i) {
                    if (messages[i].id == message->id)
                        return ok({ { "offset", messages.size() - 1 - i } });
                }
                return notFound("Message not found");
            });

        on("POST", QStringLiteral("/messages/(\\d+)/reactions"),
            [this](const RecordedRequest &request, const auto &match, qint64 userId) {
                DemoMessage *message = messageOf(match);
                if (!message)
                    return notFound("Message not found");
                const QString emoji = bodyText(request, "emoji");
                if (emoji.isEmpty())
                    return badRequest("emoji is required");
                // Removing this user's earlier reaction with the same emoji before appending keeps
                // one entry per user and emoji. Repeating a reaction refreshes its time and moves
                // it to the end. Different emojis from the same user can exist side by side.
                message->reactions.removeIf(
                    [&](const DemoReaction &r) { return r.userId == userId && r.emoji == emoji; });
                message->reactions.append(DemoReaction { userId, emoji, QDateTime::currentDateTimeUtc() });
                return done();
            });
        on("DELETE", QStringLiteral("/messages/(\\d+)/reactions/([^/]+)"),
            [this](const RecordedRequest &, const auto &match, qint64 userId) {
                DemoMessage *message = messageOf(match);
                if (!message)
                    return notFound("Message not found");
                // The emoji comes from the path and is decoded first. Removing a reaction that
                // isn't there still answers done.
                const QString emoji = decoded(match.captured(2));
                message->reactions.removeIf(
                    [&](const DemoReaction &r) { return r.userId == userId && r.emoji == emoji; });
                return done();
            });

        on("POST", QStringLiteral("/messages/(\\d+)/pin"),
            [this](const RecordedRequest &request, const auto &match, qint64) {
                DemoMessage *message = messageOf(match);
                if (!message)
                    return notFound("Message not found");
                const auto pinned = bodyValue(request, "is_pinned");
                // Only a JSON boolean is accepted. The string "true" or the number 1 is refused
                // with 400.
                if (!pinned.is_boolean())
                    return badRequest("is_pinned is required");
                message->isPinned = pinned.get<bool>();
                return done();
            });

        on("DELETE", QStringLiteral("/messages/(\\d+)"),
            [this](const RecordedRequest &, const auto &match, qint64 userId) {
                DemoMessage *message = messageOf(match);
                if (!message)
                    return notFound("Message not found");
                const DemoChat *chat = m_world.chatById(message->chatId);
                const DemoMember *member = chat ? chat->member(userId) : nullptr;
                // Members whose role is owner or admin may delete anyone's message; everyone else
                // may delete only their own. When the chat is not found, only the sender can
                // delete.
                const bool manages
                    = member && (member->role == QLatin1String("owner") || member->role == QLatin1String("admin"));
                if (message->senderId != userId && !manages)
                    return Reply::json(403, { { "error", "You cannot delete this message" } });
                // id and chatId are copied first because `message` points into the list that
                // `removeIf` rewrites, so it must not be read after the removal.
                const qint64 id = message->id;
                const qint64 chatId = message->chatId;
                m_world.messages(chatId).removeIf([id](const DemoMessage &m) { return m.id == id; });
                m_world.deletedMessageIds().append(id);
                if (chat)
                    pushToMembers(
                        *chat, "delete_message", { { "message_id", std::to_string(id) }, { "chat_id", chatId } });
                return done();
            });
    }
};

} // namespace

void installMessageRoutes(FakeBackend &backend, DemoWorld &world)
{
    // Registers the message routes on a shared instance whose handlers capture `this`.
    std::make_shared<MessageRoutes>(backend, world)->installMessages();
}

} // namespace moxil::devserver
