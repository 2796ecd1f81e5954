#pragma once

// The dev server's in-memory world: the demo account, the people it talks to, their chats with messages and
// territory around Tallinn's Old Town, points, the wallet, notifications and favourites. Seeded once at start
// (demo_data.cpp), relative to the start time, so the newest messages are always minutes old; the routes of
// demo_routes.cpp read it and apply the few writes the demo needs (sending, reactions, favourites, reading
// notifications, check-ins and the territory actions, which cost Tolvens from the demo wallet).

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>

#include <map>
#include <optional>

namespace moxil::test {
class FakeBackend;
}

namespace moxil::devserver {

using nlohmann::json;

// Timestamps as the backend writes them: ISO-8601 in UTC with milliseconds ("2026-01-02T03:04:05.000Z").
std::string isoUtc(const QDateTime &at);

// One 0.01-degree cell of the square grid, named by its cell indexes: the centre is k/100 - 0.005 on each axis.
struct DemoSquare {
    qint64 id = 0;
    int latCell = 0;
    int lngCell = 0;
    int level = 1;
    qint64 checkinCount = 0;
    QDateTime createdAt;
    std::optional<QDateTime> lastCheckin;
    // An attack in progress until this time, by the chat with the given id.
    std::optional<QDateTime> attackExpiresAt;
    qint64 attackerChatId = 0;
    // Not attackable until this time (a square that was just defended or taken).
    std::optional<QDateTime> immunityUntil;

    bool isUnderAttack(const QDateTime &now) const { return attackExpiresAt && *attackExpiresAt > now; }
    bool isImmune(const QDateTime &now) const { return immunityUntil && *immunityUntil > now; }
    // Computed from integers, so a centre is the double nearest to its decimal (59.435, not 59.434999999999995).
    double latitude() const { return (latCell * 10 - 5) / 1000.0; }
    double longitude() const { return (lngCell * 10 - 5) / 1000.0; }
    // The four corners [latitude, longitude], south-west first, counter-clockwise.
    json vertices() const;
    // The cell a position falls in, by the grid rule k = ceil(value * 100), with a tolerance for rounding.
    static int cellOf(double degrees);
};

struct DemoMember {
    qint64 userId = 0;
    QString role; // "owner", "admin", "member"
    QDateTime joinedAt;
};

struct DemoChat {
    qint64 id = 0;
    QString name;
    QString description;
    QString icon;
    QString color;
    QString username;
    int type = 0; // 0: a chat founded on the map, 4: a direct chat
    qint64 ownerId = 0;
    int level = 1;
    int background = 0;
    int messageTtlDays = 30;
    qint64 pointCreationFee = 0;
    bool allowPoints = true;
    bool allowMessages = true;
    bool autobanEnabled = false;
    bool notificationsEnabled = true; // the demo user's choice for this chat
    QDateTime createdAt;
    qint64 unreadCount = 0; // the demo user's
    QList<DemoSquare> squares;
    QList<DemoMember> members;
    qint64 peerId = 0; // the other user of a direct chat

    bool isDirect() const { return type == 4; }
    const DemoMember *member(qint64 userId) const;
};

struct DemoReaction {
    qint64 userId = 0;
    QString emoji;
    QDateTime createdAt;
};

struct DemoMessage {
    qint64 id = 0;
    qint64 chatId = 0;
    qint64 senderId = 0;
    QString content;
    QString type = QStringLiteral("text");
    QDateTime sentAt;
    bool isPinned = false;
    std::optional<json> metadata; // a system message's event payload, sent as JSON text
    QList<DemoReaction> reactions;
};

struct DemoPoint {
    json fields; // the point as stored, without the viewer's favourite state
    qint64 favoritesCount = 0; // by other users
};

class DemoWorld {
public:
    static constexpr const char *demoEmail = "demo@moxil.app";
    static constexpr const char *demoPassword = "moxil-demo";
    static constexpr const char *demoName = "Demo User";

    // Prices in Tolvens, as the territory screen states them, and the free check-ins of a day.
    static constexpr qint64 squareAddCost = 1;
    static constexpr qint64 attackCostOverLevel = 1; // attacking a square of level n costs n + 1
    static constexpr qint64 upgradeCostPerLevel = 1; // upgrading a square of level n costs n
    static constexpr int maxSquareLevel = 5;
    static constexpr qint64 checkinCost = 1; // beyond the free ones
    static constexpr qint64 dailyFreeLimit = 5;

    // Adds the demo account and the demo people to the backend's accounts and seeds everything else.
    DemoWorld(moxil::test::FakeBackend &backend, const QDateTime &now);

    qint64 demoUserId() const { return m_demoUserId; }

    // ---- Reads, in the JSON forms the client reads ----
    json userJson(qint64 userId) const; // the account's user object, null for an unknown id
    json senderJson(qint64 userId) const;
    json chatJson(const DemoChat &chat, qint64 viewerId) const;
    json actionsJson(const DemoChat &chat, qint64 viewerId) const;
    json messageJson(const DemoMessage &message) const;
    json pointJson(const DemoPoint &point, qint64 viewerId) const;
    json squareJson(const DemoChat &chat, const DemoSquare &square, qint64 viewerId) const;
    json memberJson(const DemoChat &chat, const DemoMember &member) const;

    QList<DemoChat> &chats() { return m_chats; }
    // The chats the user belongs to, the most recently active first.
    QList<const DemoChat *> chatsOf(qint64 userId);
    DemoChat *chatById(qint64 id);
    // A chat by its key: digits name the id, anything else the username.
    DemoChat *chatByKey(const QString &key);
    // The chat's messages, oldest first.
    QList<DemoMessage> &messages(qint64 chatId) { return m_messages[chatId]; }
    DemoMessage *messageById(qint64 id);
    QList<DemoPoint> &points() { return m_points; }
    DemoPoint *pointById(qint64 id);
    // Points of the user's favourites.
    QSet<qint64> &favorites() { return m_favorites; }
    QList<json> &notifications() { return m_notifications; }
    const QList<json> &transactions() const { return m_transactions; }
    const QList<json> &events() const { return m_events; }
    QList<json> &events() { return m_events; }
    qint64 balance() const { return m_balance; }

    // With no funds every paid action and every check-in is refused with "insufficient funds" (and the
    // balance is 0), so the screens' shortage dialogs can be seen.
    bool noFunds() const { return m_noFunds; }
    void setNoFunds(bool noFunds);
    // Takes `amount` from the demo wallet and books it as the newest transaction; false (nothing taken) when the
    // wallet cannot pay. `type` is one the wallet has a label for ("squarePurchase", "purchase", ...).
    bool charge(qint64 amount, const char *type, const QString &description, std::optional<qint64> relatedId);

    // The demo user's check-ins of today.
    qint64 dailyCheckins() const { return m_dailyCheckins; }
    void countCheckin() { ++m_dailyCheckins; }

    // A free cell that cannot be taken before this time (it was just lost by a chat), when there is one.
    std::optional<QDateTime> freeCellImmunity(int latCell, int lngCell) const;

    // The owner of the square at this cell, and the square, when one holds it.
    std::pair<DemoChat *, DemoSquare *> squareAt(int latCell, int lngCell);

    // A new message from `senderId`, stored as the chat's newest; the chat's unread count is left alone.
    DemoMessage &addMessage(qint64 chatId, qint64 senderId, const QString &content, const QString &type);
    QList<qint64> &deletedMessageIds() { return m_deletedMessageIds; }

private:
    void seedPeople(moxil::test::FakeBackend &backend);
    void seedChats();
    void seedMessages();
    void seedTerritoryStates();
    void seedPoints();
    void seedAccountPages();

    moxil::test::FakeBackend &m_backend;
    QDateTime m_now;
    qint64 m_demoUserId = 0;
    std::map<QString, qint64> m_people; // by short name: "maria", "jaan", ...
    QList<DemoChat> m_chats;
    std::map<qint64, QList<DemoMessage>> m_messages;
    qint64 m_nextMessageId = 1000;
    QList<qint64> m_deletedMessageIds;
    QList<DemoPoint> m_points;
    QSet<qint64> m_favorites;
    QList<json> m_notifications;
    QList<json> m_transactions;
    QList<json> m_events;
    qint64 m_balance = 0;
    bool m_noFunds = false;
    qint64 m_dailyCheckins = 0;
    std::map<std::pair<int, int>, QDateTime> m_freeCellImmunity;
};

} // namespace moxil::devserver
