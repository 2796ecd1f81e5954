// The dev server's chat administration and chat creation: members with roles and per-member rights, bans
// (permanent, or read-only for some hours), deleting a user's messages, and founding a chat on a free
// square for one Tolven with the backend's refusals (taken square, empty wallet, unconfirmed e-mail).
//
// The demo world's "Old Town Neighbours" (chat 11, owned by the demo user) gets a moderator, a member of the
// local kind, a permanently banned user and a read-only ban at start, so every row of the pages shows.

#include "demo_routes.h"

#include "demo_replies.h"
#include "demo_world.h"

#include "support/fake_backend.h"

#include <QUrl>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace moxil::devserver {

namespace {

// Serves chat administration and chat founding through one AdminRoutes object owned by a
// shared_ptr. install seeds chat 11 first, then registers the member, ban and creation routes.
// Every route goes through on(), which refuses unauthenticated requests and stores a copy of the
// shared_ptr in the route, so the object lives as long as the backend keeps its routes. A member's
// rights come from an override in m_rights once a role change has been made, and from the member's
// role before that. Bans are kept per chat in m_bans, newest first, and timed bans are dropped
// only when the list is read.
std::string utf8(const QString &text)
{
    return text.toStdString();
}

// The seven member rights, stored per member once someone changed them.
struct Rights {
    bool deleteMessages = false;
    bool pinMessages = false;
    bool manageRoles = false;
    // The only right that defaults to true, so a role that isn't checked in forRole can still
    // create map points.
    bool createMapPoints = true;
    bool blockUsers = false;
    bool removeUsers = false;
    bool manageBanned = false;

    // What a role brings when nobody changed the member's rights.
    static Rights forRole(const QString &role)
    {
        // The roles nest: owner implies admin-level rights and admin implies moderator-level
        // rights. For example, "moderator" can delete, pin and block but not remove or manage
        // bans, and only the owner manages roles.
        const bool owner = role == QLatin1String("owner");
        const bool manages = owner || role == QLatin1String("admin");
        const bool moderates = manages || role == QLatin1String("moderator");
        Rights rights;
        rights.deleteMessages = moderates;
        rights.pinMessages = moderates;
        rights.manageRoles = owner;
        // "member", "local" and any unknown role get this right and nothing else.
        rights.createMapPoints = role != QLatin1String("viewer") && role != QLatin1String("banned");
        rights.blockUsers = moderates;
        rights.removeUsers = manages;
        rights.manageBanned = manages;
        return rights;
    }
};

// bannedBy is the banning user's id; permanent bans carry no expiresAt, and timed bans expire at
// that moment.
struct Ban {
    qint64 userId = 0;
    qint64 bannedBy = 0;
    bool permanent = false;
    QString reason;
    std::optional<QDateTime> expiresAt;
    QDateTime createdAt;
};

// "owner" is absent, so a role change can never hand out ownership.
const QStringList kKnownRoles { QStringLiteral("viewer"), QStringLiteral("member"), QStringLiteral("local"),
    QStringLiteral("moderator"), QStringLiteral("admin"), QStringLiteral("banned") };

class AdminRoutes : public std::enable_shared_from_this<AdminRoutes> {
public:
    // Holds references only, so the backend and world must outlive every installed route.
    AdminRoutes(FakeBackend &backend, DemoWorld &world)
        : m_backend(backend)
        , m_world(world)
    {
    }

    void install()
    {
        // Seeding runs before the routes exist, so the first list requests already see the seeded
        // members and bans.
        seed();
        installMembers();
        installBans();
        installCreation();
    }

private:
    using Handler
        = std::function<Reply(const RecordedRequest &, const QRegularExpressionMatch &, FakeBackend::Account &)>;

    // shared_from_this needs the object to be owned by a shared_ptr already; each route keeps one
    // copy, which keeps the object alive.
    void on(const QByteArray &method, const QString &pattern, Handler handler)
    {
        m_backend.route(method, pattern,
            [self = shared_from_this(), handler = std::move(handler)](
                const RecordedRequest &request, const QRegularExpressionMatch &match) {
                FakeBackend::Account *account = self->m_backend.authenticated(request);
                return account ? handler(request, match, *account) : FakeBackend::unauthorized();
            });
    }

    // Scans only ids 1 to 99, comparing usernames without regard to case; 0 means not found, and
    // seed treats 0 as absent.
    qint64 personByUsername(const QString &username) const
    {
        for (qint64 id = 1; id < 100; ++id) {
            const json user = m_world.userJson(id);
            if (user.is_object() && user.value("username", json()).is_string()
                && QString::fromStdString(user["username"].get<std::string>()).compare(username, Qt::CaseInsensitive)
                    == 0)
                return id;
        }
        return 0;
    }

    DemoMember *memberOf(DemoChat &chat, qint64 userId)
    {
        for (DemoMember &member : chat.members) {
            if (member.userId == userId)
                return &member;
        }
        return nullptr;
    }

    // A stored override wins over the role, so after any role change the member's flags stay fixed
    // until the next change.
    Rights rightsOf(const DemoChat &chat, const DemoMember &member) const
    {
        const auto found = m_rights.find({ chat.id, member.userId });
        return found != m_rights.end() ? found->second : Rights::forRole(member.role);
    }

    // The caller's rights in the chat; none for a non-member.
    std::optional<Rights> callerRights(DemoChat &chat, qint64 userId)
    {
        // A non-member gets no rights at all, which every guarded route answers with 403.
        const DemoMember *member = memberOf(chat, userId);
        if (!member)
            return std::nullopt;
        return rightsOf(chat, *member);
    }

    void seed()
    {
        // All seeding is skipped when chat 11 doesn't exist.
        DemoChat *chat = m_world.chatById(11);
        if (!chat)
            return;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const qint64 lucas = personByUsername(QStringLiteral("lucas"));
        const qint64 mikk = personByUsername(QStringLiteral("mikk"));
        const qint64 jaan = personByUsername(QStringLiteral("jaan"));
        const qint64 kadri = personByUsername(QStringLiteral("kadri"));
        // Each person is added only when they exist and aren't already a member; kadri's role is
        // changed only if kadri already belongs.
        if (lucas && !memberOf(*chat, lucas))
            chat->members.append(DemoMember { lucas, QStringLiteral("moderator"), now.addDays(-20) });
        if (mikk && !memberOf(*chat, mikk))
            chat->members.append(DemoMember { mikk, QStringLiteral("banned"), now.addDays(-30) });
        if (DemoMember *member = kadri ? memberOf(*chat, kadri) : nullptr)
            member->role = QStringLiteral("local");
        // mikk's ban is permanent with no expiry; jaan's read-only ban was created four hours ago
        // and ends 20 hours after start.
        if (mikk)
            m_bans[11].append(Ban { mikk, m_world.demoUserId(), true, QStringLiteral("Advertising in every thread"),
                std::nullopt, now.addDays(-3) });
        if (jaan)
            m_bans[11].append(
                Ban { jaan, m_world.demoUserId(), false, QString(), now.addSecs(20 * 3600), now.addSecs(-4 * 3600) });
    }

    json memberJson(const DemoChat &chat, const DemoMember &member) const
    {
        const Rights rights = rightsOf(chat, member);
        // The member id is derived from both ids, so chat 11 and user 7 give 11007.
        return { { "id", chat.id * 1000 + member.userId }, { "chat_id", chat.id }, { "user_id", member.userId },
            { "role", utf8(member.role) }, { "joined_at", isoUtc(member.joinedAt) },
            { "user", m_world.userJson(member.userId) }, { "can_delete_messages", rights.deleteMessages },
            { "can_pin_messages", rights.pinMessages }, { "can_manage_roles", rights.manageRoles },
            { "can_create_map_points", rights.createMapPoints }, { "can_block_users", rights.blockUsers },
            { "can_remove_users", rights.removeUsers }, { "can_manage_banned", rights.manageBanned } };
    }

    // ---- Members and roles

    void installMembers()
    {
        // Any authenticated user may list members; membership isn't checked.
        on("GET", QStringLiteral("/chats/([^/]+)/members"), [this](const RecordedRequest &, const auto &match, auto &) {
            DemoChat *chat = m_world.chatByKey(decoded(match.captured(1)));
            if (!chat)
                return refuse(404, "Chat not found");
            json list = json::array();
            for (const DemoMember &member : chat->members)
                list.push_back(memberJson(*chat, member));
            return ok(list);
        });

        on("PUT", QStringLiteral("/chats/([^/]+)/members/(\\d+)"),
            [this](const RecordedRequest &request, const auto &match, FakeBackend::Account &account) {
                DemoChat *chat = m_world.chatByKey(decoded(match.captured(1)));
                if (!chat)
                    return refuse(404, "Chat not found");
                const std::optional<Rights> caller = callerRights(*chat, account.id);
                // Checks run in order: chat, the caller's manageRoles right, target membership,
                // owner protection, then the role value.
                if (!caller || !caller->manageRoles)
                    return refuse(403, "You cannot manage roles in this chat");
                DemoMember *member = memberOf(*chat, match.captured(2).toLongLong());
                if (!member)
                    return refuse(404, "Member not found");
                if (member->role == QLatin1String("owner"))
                    return refuse(403, "The owner's role cannot be changed");
                const json &body = request.body;
                // A missing or non-string role becomes empty, which the known-role check rejects.
                const QString role = body.is_object() && body.value("role", json()).is_string()
                    ? QString::fromStdString(body["role"].get<std::string>())
                    : QString();
                if (!kKnownRoles.contains(role))
                    return refuse(400, "Unknown role");
                // An absent or non-boolean flag keeps the member's current right. The defaults
                // come from the old role or override, not the new role, so {"role":"moderator"}
                // alone leaves a member's old rights in place.
                const auto flag = [&body](const char *key, bool fallback) {
                    return body.is_object() && body.value(key, json()).is_boolean() ? body[key].get<bool>() : fallback;
                };
                const Rights before = rightsOf(*chat, *member);
                Rights rights;
                rights.deleteMessages = flag("can_delete_messages", before.deleteMessages);
                rights.pinMessages = flag("can_pin_messages", before.pinMessages);
                rights.manageRoles = flag("can_manage_roles", before.manageRoles);
                rights.createMapPoints = flag("can_create_map_points", before.createMapPoints);
                rights.blockUsers = flag("can_block_users", before.blockUsers);
                rights.removeUsers = flag("can_remove_users", before.removeUsers);
                rights.manageBanned = flag("can_manage_banned", before.manageBanned);
                member->role = role;
                // Every successful change stores an override, so rightsOf stops consulting the
                // role for this member.
                m_rights[{ chat->id, member->userId }] = rights;
                return ok(memberJson(*chat, *member));
            });

        on("DELETE", QStringLiteral("/chats/([^/]+)/members/(\\d+)/messages"),
            [this](const RecordedRequest &, const auto &match, FakeBackend::Account &account) {
                DemoChat *chat = m_world.chatByKey(decoded(match.captured(1)));
                if (!chat)
                    return refuse(404, "Chat not found");
                const std::optional<Rights> caller = callerRights(*chat, account.id);
                if (!caller || !caller->deleteMessages)
                    return refuse(403, "You cannot delete messages in this chat");
                const qint64 userId = match.captured(2).toLongLong();
                // The target only has to be a known user, not a current member.
                if (m_world.userJson(userId).is_null())
                    return refuse(404, "User not found");
                QList<DemoMessage> &messages = m_world.messages(chat->id);
                // Ids are recorded as deleted before the messages are removed from the chat's
                // list.
                for (const DemoMessage &message : messages) {
                    if (message.senderId == userId)
                        m_world.deletedMessageIds().append(message.id);
                }
                messages.removeIf([userId](const DemoMessage &message) { return message.senderId == userId; });
                return done();
            });
    }

    // ---- Bans

    json banJson(const Ban &ban) const
    {
        // An empty reason and a missing expiry are both sent as JSON null.
        return { { "user_id", ban.userId }, { "banned_user", m_world.userJson(ban.userId) },
            { "banned_by_user", m_world.userJson(ban.bannedBy) }, { "is_permanent", ban.permanent },
            { "reason", ban.reason.isEmpty() ? json() : json(utf8(ban.reason)) },
            { "expires_at", ban.expiresAt ? json(isoUtc(*ban.expiresAt)) : json() },
            { "created_at", isoUtc(ban.createdAt) } };
    }

    void dropExpired(qint64 chatId)
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Removes timed bans whose expiry is at or before now; permanent bans stay.
        m_bans[chatId].removeIf([&now](const Ban &ban) { return ban.expiresAt && *ban.expiresAt <= now; });
    }

    void installBans()
    {
        on("GET", QStringLiteral("/chats/([^/]+)/bans"), [this](const RecordedRequest &, const auto &match, auto &) {
            DemoChat *chat = m_world.chatByKey(decoded(match.captured(1)));
            if (!chat)
                return refuse(404, "Chat not found");
            dropExpired(chat->id);
            json list = json::array();
            for (const Ban &ban : m_bans[chat->id])
                list.push_back(banJson(ban));
            return ok(list);
        });

        on("POST", QStringLiteral("/chats/([^/]+)/members/(\\d+)/ban"),
            [this](const RecordedRequest &request, const auto &match, FakeBackend::Account &account) {
                DemoChat *chat = m_world.chatByKey(decoded(match.captured(1)));
                if (!chat)
                    return refuse(404, "Chat not found");
                const json &body = request.body;
                // is_permanent is read before the rights check because the right needed depends on
                // it.
                if (!body.is_object() || !body.value("is_permanent", json()).is_boolean())
                    return refuse(400, "is_permanent is required");
                const bool permanent = body["is_permanent"].get<bool>();
                const std::optional<Rights> caller = callerRights(*chat, account.id);
                // Permanent bans need removeUsers and timed bans need blockUsers; a role-default
                // moderator can only issue timed bans.
                if (!caller || !(permanent ? caller->removeUsers : caller->blockUsers))
                    return refuse(403, "You cannot block users in this chat");
                const qint64 userId = match.captured(2).toLongLong();
                if (m_world.userJson(userId).is_null())
                    return refuse(404, "User not found");
                if (userId == account.id)
                    return refuse(400, "You cannot block yourself");
                if (userId == chat->ownerId)
                    return refuse(403, "The owner cannot be blocked");
                Ban ban { userId, account.id, permanent, QString(), std::nullopt, QDateTime::currentDateTimeUtc() };
                if (body.value("reason", json()).is_string())
                    ban.reason = QString::fromStdString(body["reason"].get<std::string>());
                if (!permanent) {
                    const json hours = body.value("duration_hours", json());
                    // Accepts 1 to 8760 whole hours; 20 hours sets expiresAt 72000 seconds after
                    // createdAt.
                    if (!hours.is_number_integer() || hours.get<qint64>() < 1 || hours.get<qint64>() > 24 * 365)
                        return refuse(400, "duration_hours must be a whole number of hours");
                    ban.expiresAt = ban.createdAt.addSecs(hours.get<qint64>() * 3600);
                }
                QList<Ban> &bans = m_bans[chat->id];
                // Each user has at most one ban: an earlier ban is replaced and the new one goes
                // first, keeping the list newest first.
                bans.removeIf([userId](const Ban &existing) { return existing.userId == userId; });
                bans.prepend(ban);
                // Only a permanent ban changes the role, adding the user as a banned member if
                // needed; a timed ban leaves the role as it was.
                if (permanent) {
                    if (DemoMember *member = memberOf(*chat, userId))
                        member->role = QStringLiteral("banned");
                    else
                        chat->members.append(DemoMember { userId, QStringLiteral("banned"), ban.createdAt });
                }
                return done();
            });

        on("DELETE", QStringLiteral("/chats/([^/]+)/members/(\\d+)/ban"),
            [this](const RecordedRequest &, const auto &match, FakeBackend::Account &account) {
                DemoChat *chat = m_world.chatByKey(decoded(match.captured(1)));
                if (!chat)
                    return refuse(404, "Chat not found");
                const std::optional<Rights> caller = callerRights(*chat, account.id);
                if (!caller || !caller->manageBanned)
                    return refuse(403, "You cannot manage banned users in this chat");
                const qint64 userId = match.captured(2).toLongLong();
                QList<Ban> &bans = m_bans[chat->id];
                // Lifting a ban that doesn't exist answers 404 rather than succeeding silently.
                if (!std::any_of(bans.cbegin(), bans.cend(), [userId](const Ban &ban) { return ban.userId == userId; }))
                    return refuse(404, "This user is not blocked");
                bans.removeIf([userId](const Ban &ban) { return ban.userId == userId; });
                // Only the "banned" role is reset to "member"; any other role is left as it is.
                if (DemoMember *member = memberOf(*chat, userId); member && member->role == QLatin1String("banned"))
                    member->role = QStringLiteral("member");
                return done();
            });
    }

    // ---- Founding a chat

    void installCreation()
    {
        on("POST", QStringLiteral("/chats"),
            [this](const RecordedRequest &request, const auto &, FakeBackend::Account &account) {
                const json &body = request.body;
                if (!body.is_object())
                    return refuse(400, "A JSON object is required");
                // A missing email_verified counts as verified, so only an explicit false is
                // refused.
                if (account.user.is_object() && account.user.value("email_verified", json(true)) == json(false))
                    return refuse(403, "email_not_verified");
                const QString name = body.value("name", json()).is_string()
                    ? QString::fromStdString(body["name"].get<std::string>())
                    : QString();
                // The length is counted in QString units, which are UTF-16 code units.
                if (name.isEmpty() || name.size() > 30)
                    return refuse(400, "The name must have 1 to 30 characters");
                const json lat = body.value("latitude", json());
                const json lng = body.value("longitude", json());
                if (!lat.is_number() || !lng.is_number() || std::fabs(lat.get<double>()) > 85
                    || std::fabs(lng.get<double>()) > 180)
                    return refuse(400, "latitude and longitude are required");
                // Both coordinates map to grid cells, and one chat may hold a cell; a set first
                // element from squareAt counts as taken.
                const int latCell = DemoSquare::cellOf(lat.get<double>());
                const int lngCell = DemoSquare::cellOf(lng.get<double>());
                if (m_world.squareAt(latCell, lngCell).first)
                    return refuse(400, "This location is already occupied by another chat");
                // The new id is at least 100 and one past the largest chat id. It is worked out
                // before the charge so the charge can record it.
                qint64 id = 100;
                for (const DemoChat &existing : m_world.chats())
                    id = std::max(id, existing.id + 1);
                // The charge of 1 happens before anything is created, so a refusal leaves the
                // world unchanged.
                if (!m_world.charge(1, "chatCreation", QStringLiteral("Chat created: %1").arg(name), id))
                    return refuse(400, "insufficient funds");
                const QDateTime now = QDateTime::currentDateTimeUtc();
                DemoChat chat;
                chat.id = id;
                chat.name = name;
                chat.icon = body.value("icon", json()).is_string()
                    ? QString::fromStdString(body["icon"].get<std::string>())
                    : QStringLiteral("chat");
                chat.color = body.value("color", json()).is_string()
                    ? QString::fromStdString(body["color"].get<std::string>())
                    : QStringLiteral("#007AFF");
                chat.type = 0;
                chat.ownerId = account.id;
                chat.createdAt = now;
                // The founder is the only member and the owner, so they get the full owner rights
                // from forRole.
                chat.members = { DemoMember { account.id, QStringLiteral("owner"), now } };
                DemoSquare square;
                // Square ids are at least 500 and one past the largest square id across all chats.
                qint64 squareId = 500;
                for (const DemoChat &existing : m_world.chats()) {
                    for (const DemoSquare &owned : existing.squares)
                        squareId = std::max(squareId, owned.id + 1);
                }
                square.id = squareId;
                square.latCell = latCell;
                square.lngCell = lngCell;
                square.createdAt = now;
                chat.squares = { square };
                m_world.chats().append(chat);
                // The reply is built from the stored entry in the world's list, not from the local
                // copy.
                return ok(m_world.chatJson(m_world.chats().constLast(), account.id));
            });
    }

    FakeBackend &m_backend;
    DemoWorld &m_world;
    // Entries are written only by role changes and are never removed.
    std::map<std::pair<qint64, qint64>, Rights> m_rights; // by chat id and user id
    std::map<qint64, QList<Ban>> m_bans; // by chat id, newest first
};

} // namespace

void installChatAdminDemo(FakeBackend &backend, DemoWorld &world)
{
    // make_shared lets shared_from_this work in on(); this temporary pointer goes away after
    // install, and the routes' copies keep the object alive.
    std::make_shared<AdminRoutes>(backend, world)->install();
}

} // namespace moxil::devserver
