#pragma once

// The one client of the backend's JSON REST interface. Every backend operation is one coroutine member that
// sends one request below the API base URL (ApiConfig::baseUrl) and turns the reply into entities, plain
// JSON or a single value, reading it by one of the reply forms of reply_forms.h.
//
// The class declares every operation here and implements them by area, one source file each
// (api_data_source_auth.cpp, ...); api_data_source.cpp holds what they share.
//
// State lives in two stores, never in the instance: the bearer token "jwt_token" in the secure store and the
// signed-in user "cached_user" (JSON text of User::toJson) in the preferences. So any number of instances
// behave alike, and an operation may outlive its instance: after its first suspension an operation touches
// only the stores and its own locals.
//
// URL forming: path segments that come from outside input (chat keys, usernames, point names) are
// percent-encoded with segment(), so a "/", "?" or "#" in a name can never reach another endpoint, and a dot
// segment is refused before anything is sent. Query values are percent-encoded as a whole as well ("+"
// included).

#include "data/datasources/remote/http_client.h"
#include "domain/entities/app_notification.h"
#include "domain/entities/chat.h"
#include "domain/entities/chat_member.h"
#include "domain/entities/chat_with_actions.h"
#include "domain/entities/checkin_result.h"
#include "domain/entities/event.h"
#include "domain/entities/geo_point.h"
#include "domain/entities/message.h"
#include "domain/entities/point.h"
#include "domain/entities/user.h"
#include "domain/entities/wallet.h"
#include "domain/entities/wallet_transaction.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace moxil {

class ApiDataSource {
public:
    using Json = nlohmann::json;
    using Body = nlohmann::ordered_json; // request bodies keep the order their keys are written in
    using Query = QList<QPair<QString, QString>>;

    static constexpr const char *cachedUserKey = "cached_user";

    explicit ApiDataSource(std::shared_ptr<HttpClient> httpClient);

    // ---- Token store and cached user ----

    QCoro::Task<std::optional<QString>> getToken() const;
    static QCoro::Task<std::optional<QString>> _getToken();
    static QCoro::Task<void> _setToken(QString token);
    static QCoro::Task<void> _clearToken();
    static void _setCachedUser(const User &user);
    static void _clearCachedUser();
    // Absent when nothing is stored or the stored text is not a readable user; the text is left in place.
    QCoro::Task<std::optional<User>> getCachedUser() const;
    // False without a token, else the token test.
    QCoro::Task<bool> isAuthenticated() const;
    // The local token test: three dot-separated parts, a base64 (standard or URL-safe, padding optional)
    // JSON object payload whose "exp" is absent, null, or an integer later than the current second.
    static bool _isValidToken(const QString &token);
    static bool _isValidToken(const QString &token, qint64 nowSecondsSinceEpoch);

    // ---- URL forming ----

    // One path segment, percent-encoded as a URI component (only A-Z a-z 0-9 - . _ ~ stay as they are).
    // Throws FormatError for a dot segment: "." or "..", also percent-encoded ("%2E", "%2e%2E", ...), which
    // would otherwise retarget the request.
    static QString segment(const QString &text);
    static QString segment(qint64 id);
    // The chat-key rule: a key of ASCII digits only, as a whole, is a chat id; any other key (the empty key
    // included) is a username or address resolved through "/routing/chat/".
    static bool isIdChatKey(const QString &key);
    // `idPrefix` + key + `idSuffix` for an id key, "/routing/chat/" + key + `routingSuffix` for any other;
    // the key is percent-encoded either way.
    static QString chatKeyPath(const QString &key, const QString &idPrefix, const QString &idSuffix,
                               const QString &routingSuffix);
    static QString queryNumber(qint64 value);
    // Shortest text that reads back to the same value; a whole number keeps ".0".
    static QString queryNumber(double value);
    // API base URL + `path` (already encoded) + the query.
    static QUrl url(const QString &path, const Query &query = {});

    // ---- Authentication and own profile (api_data_source_auth.cpp) ----

    // The "data" payload of the reply ("token", "user"); stores the token, then the cached user.
    // InvalidCredentialsException on 401 "Invalid credentials", AccountLockedException on 429.
    QCoro::Task<Json> login(QString email, QString password);
    // "register" is a C++ keyword. "name" and "referral_token" go out as null when not given.
    QCoro::Task<Json> registerUser(QString email, QString password, std::optional<QString> name = std::nullopt,
                                   std::optional<QString> referralToken = std::nullopt);
    // Exchanges the current token for a new one. TokenRevokedException (token and cached user cleared) on
    // 401 "token_revoked".
    QCoro::Task<Json> refresh();
    // Local only: deletes the token, then the cached user.
    QCoro::Task<void> logout();
    QCoro::Task<void> requestPasswordReset(QString email);
    QCoro::Task<void> changePassword(QString oldPassword, QString newPassword);
    // The user of the reply, which also becomes the cached user.
    QCoro::Task<User> changeEmail(QString newEmail, QString currentPassword);
    QCoro::Task<void> resendVerificationEmail();
    // The login sessions, each object as received.
    QCoro::Task<Json> getSessions();
    QCoro::Task<void> revokeSession(qint64 id);
    QCoro::Task<void> revokeAllSessions();
    // "os" (the platform the program runs on) and "app_version".
    static Body _getDeviceInfo();
    QCoro::Task<User> getCurrentUser();
    // Sends every field of `user`; returns the backend's copy.
    QCoro::Task<User> updateUser(User user);
    // Absent when the request fails for any reason; never throws.
    QCoro::Task<std::optional<qint64>> getCurrentUserId();

    // Text path parameters below (ids, keys, names) are percent-encoded as one segment each. Operations that
    // "return the JSON object" or a list of JSON objects hand the reply's payload on as received.

    // ---- Users (api_data_source_users.cpp) ----

    QCoro::Task<Json> getMyUsernameHistory();
    // A refusal with an "error" text throws ApiError with that text.
    QCoro::Task<User> updateMyUsername(QString username);
    QCoro::Task<User> restoreMyUsername(QString username);
    QCoro::Task<QList<User>> listBlockedUsers();
    QCoro::Task<void> blockUser(qint64 userId);
    QCoro::Task<void> unblockUser(qint64 userId);
    QCoro::Task<Json> searchUsers(QString query);
    // One leading "@" is dropped; the id may come as a real and is truncated.
    QCoro::Task<qint64> getUserIdByUsername(QString username);
    QCoro::Task<QList<Chat>> getUserPublicChats(qint64 userId);
    QCoro::Task<QList<Point>> getPointsByUserId(qint64 userId);
    QCoro::Task<Json> getMyReputationEvents();
    QCoro::Task<Json> getUserReputation(QString userId);
    // The user's "score" in the chat, truncated.
    QCoro::Task<qint64> getChatReputation(QString chatId, QString userId);

    // ---- Chats and territory (api_data_source_chats.cpp) ----
    // getChatById, joinChatAsMember, getTerritoryData, addSquare and attackSquare apply the chat-key rule;
    // upgradeSquare and getChatByUsername always take the routing form; the others put the chat id as given.

    QCoro::Task<QList<Chat>> getUserChats();
    // The reply's "chat" (or the payload itself) with its "actions", the guest actions when it has none.
    QCoro::Task<ChatWithActions> getChatById(QString key);
    QCoro::Task<ChatWithActions> getChatByUsername(QString username);
    // Always a chat of the map kind (type 0) without a description.
    QCoro::Task<Chat> createChat(QString name, QString color, QString icon, double latitude, double longitude);
    // The direct chat with the user; the backend creates it when there is none.
    QCoro::Task<Chat> startDirectChat(qint64 userId);
    QCoro::Task<Json> joinChatAsMember(QString key);
    QCoro::Task<void> leaveChat(QString chatId);
    QCoro::Task<void> updateChatMemberSettings(QString chatId, bool notificationsEnabled);
    // Without an icon the "icon" key is left out.
    QCoro::Task<Chat> updateChatProfile(QString chatId, QString name, QString description, QString color,
                                        std::optional<QString> icon, qint64 background, bool allowPoints,
                                        bool allowMessages, qint64 pointCreationFee, bool autobanEnabled);
    QCoro::Task<void> updateChatTTL(qint64 chatId, qint64 days);
    QCoro::Task<Json> getChatUsernameHistory(QString chatId);
    // A refusal with an "error" text throws ApiError with that text.
    QCoro::Task<Chat> updateChatUsername(QString chatId, QString username);
    QCoro::Task<Chat> restoreChatUsername(QString chatId, QString username);
    // Fails when "data" is missing or not a list.
    QCoro::Task<QList<ChatMember>> getChatMembers(QString chatId);
    // Sends the role and all seven rights.
    QCoro::Task<void> updateChatMember(QString chatId, qint64 userId, QString role, bool canDeleteMessages,
                                       bool canPinMessages, bool canManageRoles, bool canCreateMapPoints,
                                       bool canBlockUsers, bool canRemoveUsers, bool canManageBanned);
    // Fails when "data" is missing or not a list.
    QCoro::Task<Json> getChatBans(QString chatId);
    // "reason" and "duration_hours" go out only when given.
    QCoro::Task<void> banChatMember(QString chatId, qint64 userId, bool isPermanent,
                                    std::optional<QString> reason = std::nullopt,
                                    std::optional<qint64> durationHours = std::nullopt);
    QCoro::Task<void> unbanChatMember(QString chatId, qint64 userId);
    QCoro::Task<void> deleteUserMessages(QString chatId, qint64 userId);
    // An empty list when "data" is not a list.
    QCoro::Task<Json> getChatLeaderboard(QString chatId);
    QCoro::Task<Json> createReferralInvite(QString chatId);
    QCoro::Task<void> approveReport(QString chatId, QString reportId, bool ban);
    // "data" must be an object; anything else fails with "Invalid response format".
    QCoro::Task<Json> checkSquareAvailability(double latitude, double longitude);
    QCoro::Task<Json> getTerritoryData(QString key);
    // The three square operations throw ApiError with the backend's "error" text when it refuses.
    QCoro::Task<Json> addSquare(QString key, double latitude, double longitude);
    QCoro::Task<Json> attackSquare(QString key, QString squareId);
    QCoro::Task<Json> upgradeSquare(QString key, QString squareId);

    // ---- Messages (api_data_source_messages.cpp) ----

    // One page in the backend's order, from a bare list or an object's "data".
    QCoro::Task<QList<Message>> getMessagesForChat(QString key, qint64 limit, qint64 offset);
    // Posts the message's JSON form: to "/messages" when its chat key is an id (the chat travels in the
    // body), else to the chat's routing form. Returns the server's copy.
    QCoro::Task<Message> sendMessage(Message message);
    // The offset at which the message stands in its chat, for loading the page around it.
    QCoro::Task<qint64> getMessageContext(QString messageId, QString chat);
    QCoro::Task<void> addReaction(QString messageId, QString emoji);
    QCoro::Task<void> removeReaction(QString messageId, QString emoji);
    QCoro::Task<void> deleteMessage(QString messageId);
    QCoro::Task<void> reportMessage(QString messageId, QString reason);
    QCoro::Task<void> pinMessage(QString messageId, bool isPinned);
    QCoro::Task<void> clearChatMessages(QString chatId);
    QCoro::Task<void> ackEncryptedEnvelope(qint64 envelopeId);

    // ---- Points, events and check-ins (api_data_source_points.cpp) ----

    // The reply body itself is the list.
    QCoro::Task<QList<Point>> getPointsByChatId(QString chatId);
    QCoro::Task<Point> getPointById(QString pointId);
    QCoro::Task<Point> getPointByUsername(QString username);
    // Phone and website go out as null when not given, empty working hours as null; contacts are not sent
    // at creation.
    QCoro::Task<Point> createPointOnMap(QString chatId, QString name, QString description, QString emoji,
                                        QString color, double latitude, double longitude,
                                        std::optional<QString> phone, std::optional<QString> website,
                                        std::optional<QString> workingHours, QStringList tags, bool autoRenew);
    // Sends `fields` exactly as given.
    QCoro::Task<Point> updatePoint(QString pointId, Body fields);
    QCoro::Task<void> deletePoint(QString pointId);
    QCoro::Task<Point> renewPoint(QString pointId);
    QCoro::Task<void> reportPoint(QString pointId, QString reason);
    // "is_favorited" and "favorites_count" after the toggle.
    QCoro::Task<Json> togglePointFavorite(QString pointId);
    QCoro::Task<QList<Point>> getFavoritePoints();
    QCoro::Task<QList<Point>> getMyPoints();
    QCoro::Task<Json> checkPointPermissions(QString chatId, qint64 tagCount, double latitude, double longitude);
    QCoro::Task<Json> getPointBaseCost(QString pointId);
    QCoro::Task<Json> getPointUsernameHistory(QString pointId);
    // A refusal with an "error" text throws ApiError with that text.
    QCoro::Task<Point> changePointUsername(QString pointId, QString username);
    QCoro::Task<Point> restorePointUsername(QString pointId, QString username);

    QCoro::Task<QList<Event>> getEventsForPoint(QString pointId);
    // Start and end go out in UTC.
    QCoro::Task<Event> createEvent(qint64 pointId, QString title, QString description, qint64 rewardPerParticipant,
                                   qint64 maxParticipants, DateTime startsAt, DateTime endsAt);
    QCoro::Task<void> deleteEvent(QString eventId);
    struct QrToken {
        QString token;
        DateTime expiresAt;
    };
    QCoro::Task<QrToken> generateQRToken(QString eventId);
    // {"reward", "participant_user_id"} as integers, 0 when absent.
    QCoro::Task<Json> scanEventQR(QString token);

    // Without a point the "point_id" key is left out.
    QCoro::Task<CheckinResult> createCheckin(QString chatId, bool notifyChat, std::optional<QString> pointId,
                                             double latitude, double longitude);
    QCoro::Task<CheckinResult> getDailyCheckinCount();

    // ---- Map, wallet, notifications, routing and sync (api_data_source_misc.cpp) ----
    // A rectangle travels as "sw_lat", "sw_lng", "ne_lat", "ne_lng"; the south-west corner must hold the
    // smaller values.

    QCoro::Task<QList<Chat>> getChatsInBounds(GeoPoint northeast, GeoPoint southwest);
    QCoro::Task<QList<Point>> getPointsInBounds(GeoPoint northeast, GeoPoint southwest);
    QCoro::Task<Json> getSquaresInBounds(GeoPoint northeast, GeoPoint southwest);
    QCoro::Task<Wallet> getUserWallet();
    QCoro::Task<QList<WalletTransaction>> getTransactions(qint64 month, qint64 year);
    // The payment page's address. It is opened in the browser, so anything but an http(s) URL fails.
    QCoro::Task<QString> initRobokassaPayment(qint64 coins);
    QCoro::Task<QList<AppNotification>> getNotifications();
    // 0 when "count" is absent or null; a fraction is dropped.
    QCoro::Task<qint64> getNotificationUnreadCount();
    QCoro::Task<void> markNotificationRead(qint64 id);
    QCoro::Task<void> markAllNotificationsRead();
    QCoro::Task<void> deleteNotification(qint64 id);
    QCoro::Task<void> deleteAllNotifications();
    // "entity_type" tells a chat, point or user apart.
    QCoro::Task<Json> resolveUsername(QString name);
    // Everything that changed since the cursor, passed on unread.
    QCoro::Task<Json> syncSince(DateTime since);

private:
    // Starts one request; `path` is below the API base URL and already encoded.
    QCoro::Task<HttpResponse> request(QByteArray method, const QString &path, const Query &query = {},
                                      std::optional<Body> body = std::nullopt) const;

    std::shared_ptr<HttpClient> m_http;
};

} // namespace moxil
