#pragma once

// The inputs that routes compute for their pages from the path, the query and the navigation's extra. An
// extra of another type than a route reads is treated as no extra, so a wrong caller gets the fallbacks
// rather than a crash.

#include "presentation/navigation/route_extras.h"
#include "presentation/navigation/route_match.h"

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace moxil {

// The two modes of the conversation screen; the route always opens `regular`.
enum class ChatMode { regular, direct };

// The area the main map loads first (the "/map" route and the right panel's map).
struct MapArea {
    GeoPoint southwest;
    GeoPoint northeast;
};
MapArea initialMapArea();

// "/map": from an extra map of text keys, the centre when both "lat" and "lng" are numbers, and "tag" when it
// is a text.
struct MapPageInputs {
    std::optional<GeoPoint> initialCenter;
    std::optional<QString> initialTag;
    static MapPageInputs from(const RouteMatch &match);
};

// "/chats/:chatId": the name is the extra when it is a text, else "Chat"; the message from the query. A direct
// chat with a user (DirectChatExtra) opens in the direct mode with that peer.
struct ChatScreenInputs {
    QString chatId;
    QString name;
    std::optional<QString> messageId;
    ChatMode mode = ChatMode::regular;
    std::optional<std::int64_t> peerUserId;
    std::optional<QString> peerUsername;
    static ChatScreenInputs from(const RouteMatch &match);
};

// The extra of a direct chat with a user: "/chats/dm-<userId>" with the peer's name, id and username.
QVariantMap directChatExtra(const QString &name, std::int64_t peerUserId, const QString &peerUsername);

// "/chats/:chatId/moderation": a ChatActions extra, or a map with "actions" (ChatActions) and
// "targetUsername" (text); the guest actions otherwise.
struct ChatModerationInputs {
    QString chatId;
    ChatActions actions;
    std::optional<QString> targetUsername;
    static ChatModerationInputs from(const RouteMatch &match);
};

// "/chats/:chatId/invite": the chat's name is the extra when it is a text, else "Chat".
struct InviteInputs {
    QString chatId;
    QString chatName;
    static InviteInputs from(const RouteMatch &match);
};

// "/chats/:chatId/info/edit": the chat to edit is the extra; absent when the opener gave no Chat.
struct EditChatInputs {
    std::optional<Chat> chat;
    static EditChatInputs from(const RouteMatch &match);
};

// "/points": the query "chatId", the empty text when missing.
struct PointsListInputs {
    QString chatId;
    static PointsListInputs from(const RouteMatch &match);
};

// "/users/:username": the name from the path, the rest from an extra map of text keys ("userId" an integer, or
// decimal text).
struct UserProfileInputs {
    QString username;
    std::optional<QString> name;
    std::optional<QString> avatarEmoji;
    std::optional<QString> avatarColor;
    std::optional<QString> bio;
    std::optional<std::int64_t> userId;
    std::optional<QString> fromChatId;
    std::optional<QString> fromChatName;
    static UserProfileInputs from(const RouteMatch &match);
    // The extra map the route reads back into these inputs (the username travels in the path).
    QVariantMap toExtra() const;
};

// "/auth/register": the query "referralToken", absent when missing.
struct RegisterInputs {
    std::optional<QString> referralToken;
    static RegisterInputs from(const RouteMatch &match);
};

} // namespace moxil
