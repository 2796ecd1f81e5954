// The dev server's chat information routes: the owner edits the chat's profile and username (with the
// username history and restore), sets the message lifetime, clears the history; members switch their
// notifications. The refusals the edit page answers with shared dialogs can be reached with the demo account:
// - "insufficient funds": turning the AI moderator on costs 300 Tolvens, and a short (premium) username of 3 or
//   4 characters 500 Tolvens; the demo wallet holds 250 (and nothing with --no-funds);
// - "email_not_verified": a point creation fee above 1000 Tolvens needs a confirmed e-mail address, which the
//   dev server treats as missing for this paid-out setting.

#include "demo_routes.h"

#include "demo_replies.h"
#include "demo_world.h"

#include "support/fake_backend.h"

#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QUrl>

#include <map>
#include <memory>
#include <vector>

namespace moxil::devserver {

namespace {

// Costs and limits used by the handlers below, in Tolvens. A point creation fee equal to
// verifiedFeeLimit is still accepted; only larger fees are refused.
constexpr qint64 autobanCost = 300;
constexpr qint64 premiumUsernameCost = 500;
constexpr qint64 verifiedFeeLimit = 1000;
// The number of days a given-up username stays reserved for its chat, counted from the moment
// reserve() records it.
constexpr qint64 usernameReservationDays = 30;

// True only for an object body whose key is present with a non-null value, so an explicit null
// counts the same as a missing key.
bool hasKey(const RecordedRequest &request, const char *key)
{
    return request.body.is_object() && request.body.contains(key) && !request.body[key].is_null();
}

// A username given up by a chat, kept for it until `expiresAt`.
struct Reservation {
    QString username;
    QDateTime expiresAt;
};

// Keeps the reserved-username lists in memory beside the shared DemoWorld. Each handler resolves
// the chat from the decoded path key and checks membership or role before it changes anything.
class ChatInfoRoutes : public std::enable_shared_from_this<ChatInfoRoutes> {
public:
    ChatInfoRoutes(FakeBackend &backend, DemoWorld &world)
        : m_backend(backend)
        , m_world(world)
    {
    }

    void install()
    {
        // The Old Town chat gave up a name a while ago, so its edit page shows the reserved list.
        if (m_world.chatById(11))
            m_reservations[11].push_back(
                Reservation { QStringLiteral("oldtown_tln"), QDateTime::currentDateTimeUtc().addDays(18) });
        // The (\\d+) patterns accept only numeric chat keys, while the last two routes accept any
        // path segment and leave its resolution to chatByKey.
        on("PUT", QStringLiteral("/chats/(\\d+)"),
            [this](const RecordedRequest &r, const QString &key, qint64 user) { return updateProfile(r, key, user); });
        on("GET", QStringLiteral("/chats/(\\d+)/username-history"),
            [this](const RecordedRequest &, const QString &key, qint64 user) { return history(key, user); });
        on("PUT", QStringLiteral("/chats/(\\d+)/username"),
            [this](const RecordedRequest &r, const QString &key, qint64 user) { return changeUsername(r, key, user); });
        on("POST", QStringLiteral("/chats/(\\d+)/username/restore"),
            [this](
                const RecordedRequest &r, const QString &key, qint64 user) { return restoreUsername(r, key, user); });
        on("PATCH", QStringLiteral("/chats/(\\d+)/ttl"),
            [this](const RecordedRequest &r, const QString &key, qint64 user) { return setLifetime(r, key, user); });
        on("DELETE", QStringLiteral("/messages/chat/([^/]+)"),
            [this](const RecordedRequest &, const QString &key, qint64 user) { return clearHistory(key, user); });
        on("PUT", QStringLiteral("/chats/([^/]+)/member-settings"),
            [this](const RecordedRequest &r, const QString &key, qint64 user) { return memberSettings(r, key, user); });
    }

private:
    using Handler = std::function<Reply(const RecordedRequest &, const QString &chatKey, qint64 userId)>;

    // Each handler receives the first capture already decoded. shared_from_this() throws
    // std::bad_weak_ptr unless a std::shared_ptr owns this object, so install() must only be
    // called on an instance made the way installChatInfoDemo makes it.
    void on(const QByteArray &method, const QString &pattern, Handler handler)
    {
        onSignedIn(m_backend, shared_from_this(), method, pattern,
            [handler = std::move(handler)](const RecordedRequest &request, const QRegularExpressionMatch &match,
                qint64 userId) { return handler(request, decoded(match.captured(1)), userId); });
    }

    // A caller who is not a member counts as not the owner. The role comparison is exact, so only
    // the lowercase string "owner" passes.
    bool isOwner(const DemoChat &chat, qint64 userId) const
    {
        const DemoMember *member = chat.member(userId);
        return member && member->role == QLatin1String("owner");
    }

    // Every access drops the entries whose expiry is at or before now, so callers only ever see
    // live reservations. operator[] creates an empty list the first time a chat is seen.
    std::vector<Reservation> &reservations(qint64 chatId)
    {
        std::vector<Reservation> &list = m_reservations[chatId];
        const QDateTime now = QDateTime::currentDateTimeUtc();
        std::erase_if(list, [&now](const Reservation &r) { return r.expiresAt <= now; });
        return list;
    }

    // Any entry with the same exact spelling is dropped first, then the name goes to the front
    // with a fresh 30-day expiry. The list therefore stays newest first with no duplicates. An
    // empty name, meaning a chat without a username, records nothing.
    void reserve(qint64 chatId, const QString &username)
    {
        if (username.isEmpty())
            return;
        std::vector<Reservation> &list = reservations(chatId);
        std::erase_if(list, [&username](const Reservation &r) { return r.username == username; });
        list.insert(
            list.begin(), Reservation { username, QDateTime::currentDateTimeUtc().addDays(usernameReservationDays) });
    }

    // Another chat holds or reserves the name.
    bool taken(const QString &username, qint64 chatId)
    {
        // The asking chat is skipped, so a chat may take back a name it holds or has reserved
        // itself. Comparisons ignore case: "OldTown" clashes with another chat's "oldtown". As a
        // side effect, each call also purges the expired reservations of every other chat.
        for (DemoChat &chat : m_world.chats()) {
            if (chat.id == chatId)
                continue;
            if (chat.username.compare(username, Qt::CaseInsensitive) == 0)
                return true;
            for (const Reservation &r : reservations(chat.id)) {
                if (r.username.compare(username, Qt::CaseInsensitive) == 0)
                    return true;
            }
        }
        return false;
    }

    // Every check runs before the first assignment, so any refusal leaves the chat untouched. The
    // AI moderator charge is the last check, so money is taken only once everything else is valid.
    Reply updateProfile(const RecordedRequest &request, const QString &key, qint64 userId)
    {
        DemoChat *chat = m_world.chatByKey(key);
        if (!chat)
            return refuse(404, "Chat not found");
        if (!isOwner(*chat, userId))
            return refuse(403, "Only the owner can edit the chat");
        const QString name = bodyText(request, "name").trimmed();
        if (name.isEmpty() || name.size() > 30)
            return refuse(400, "Name is required (at most 30 characters)");
        const QString description = bodyText(request, "description").trimmed();
        if (description.size() > 500)
            return refuse(400, "The description is longer than 500 characters");
        const QString color = bodyText(request, "color");
        if (!QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("#[0-9A-Fa-f]{6}")))
                 .match(color)
                 .hasMatch())
            return refuse(400, "color must be # and six hexadecimal digits");
        // A missing background counts as 0. A fractional or out-of-range value, such as 6, is
        // refused.
        const auto background = request.body.value("background", json(0));
        if (!background.is_number_integer() || background.get<int>() < 0 || background.get<int>() > 5)
            return refuse(400, "background must be 0 to 5");
        // A missing fee counts as 0. For example, 1000 passes, while 1001 gets a 403 even when the
        // rest of the body is valid.
        const auto fee = request.body.value("point_creation_fee", json(0));
        if (!fee.is_number_integer() || fee.get<qint64>() < 0)
            return refuse(400, "point_creation_fee must be a whole number of at least 0");
        if (fee.get<qint64>() > verifiedFeeLimit)
            return refuse(403, "email_not_verified: confirm your e-mail address to set fees above 1000 tolvens");
        // The charge applies only when the moderator is switched on for a chat that has it off.
        // Keeping it on, or turning it off, costs nothing and cannot fail here.
        const bool autoban = request.body.value("autoban_enabled", false);
        if (autoban && !chat->autobanEnabled
            && !m_world.charge(
                autobanCost, "purchase", QStringLiteral("AI moderator for %1").arg(chat->name), chat->id))
            return refuse(400, "insufficient funds: the AI moderator costs 300 tolvens");

        chat->name = name;
        chat->description = description;
        // The colour is stored in upper case, so "#a1b2c3" is saved as "#A1B2C3".
        chat->color = color.toUpper();
        // The icon is kept unchanged when the body omits it or sends null.
        if (hasKey(request, "icon"))
            chat->icon = bodyText(request, "icon");
        chat->background = background.get<int>();
        // When a flag is absent, the chat keeps its current value.
        chat->allowPoints = request.body.value("allow_points", chat->allowPoints);
        chat->allowMessages = request.body.value("allow_messages", chat->allowMessages);
        chat->pointCreationFee = fee.get<qint64>();
        chat->autobanEnabled = autoban;
        return ok(m_world.chatJson(*chat, userId));
    }

    // Lists the live reservations in stored order, which puts entries added by reserve() newest
    // first.
    Reply history(const QString &key, qint64 userId)
    {
        DemoChat *chat = m_world.chatByKey(key);
        if (!chat)
            return refuse(404, "Chat not found");
        if (!isOwner(*chat, userId))
            return refuse(403, "Only the owner can see the reserved usernames");
        json list = json::array();
        for (const Reservation &r : reservations(chat->id))
            list.push_back({ { "username", r.username.toStdString() }, { "expires_at", isoUtc(r.expiresAt) } });
        return ok(list);
    }

    Reply changeUsername(const RecordedRequest &request, const QString &key, qint64 userId)
    {
        DemoChat *chat = m_world.chatByKey(key);
        if (!chat)
            return refuse(404, "Chat not found");
        if (!isOwner(*chat, userId))
            return refuse(403, "Only the owner can change the username");
        const QString username = bodyText(request, "username").trimmed();
        // After trimming, the name must be 3 to 30 letters, digits or underscores, so "ab" and
        // "my-chat" are both refused.
        static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_]{3,30}")));
        if (!form.match(username).hasMatch())
            return refuse(400, "Username may only contain latin letters, digits and underscores (3-30 characters)");
        // The prefix check ignores case, so "MoxilFans" is refused. "admin" is refused only as the
        // whole name, so "admin_club" passes.
        if (username.startsWith(QLatin1String("moxil"), Qt::CaseInsensitive)
            || username.compare(QLatin1String("admin"), Qt::CaseInsensitive) == 0)
            return refuse(400, "This username is reserved and cannot be used");
        // taken() skips this chat, so resubmitting the current name passes this check and reaches
        // the no-change reply below.
        if (taken(username, chat->id))
            return refuse(409, "This username is already taken");
        // The comparison is case-sensitive. Changing "OldTown" to "oldtown" therefore counts as a
        // change and goes through the fee and reservation steps.
        if (username == chat->username)
            return ok(m_world.chatJson(*chat, userId));
        // The form check guarantees at least 3 characters, so only 3- and 4-character names are
        // charged. A failed charge refuses before any state changes.
        if (username.size() < 5
            && !m_world.charge(premiumUsernameCost, "usernameChange",
                QStringLiteral("Username @%1 for %2").arg(username, chat->name), chat->id))
            return refuse(400, "insufficient funds: short usernames cost 500 tolvens");
        // The old name is reserved first, then the new name is removed from this chat's own list.
        // Taking back a reserved name therefore never leaves it listed while it is in use.
        reserve(chat->id, chat->username);
        std::erase_if(reservations(chat->id), [&username](const Reservation &r) { return r.username == username; });
        chat->username = username;
        return ok(m_world.chatJson(*chat, userId));
    }

    Reply restoreUsername(const RecordedRequest &request, const QString &key, qint64 userId)
    {
        DemoChat *chat = m_world.chatByKey(key);
        if (!chat)
            return refuse(404, "Chat not found");
        if (!isOwner(*chat, userId))
            return refuse(403, "Only the owner can restore a username");
        // The name is not trimmed and must match the reserved spelling exactly, including case.
        const QString username = bodyText(request, "username");
        std::vector<Reservation> &list = reservations(chat->id);
        const auto found = std::find_if(
            list.begin(), list.end(), [&username](const Reservation &r) { return r.username == username; });
        if (found == list.end())
            return refuse(404, "This username is not reserved for the chat");
        // The entry is erased before reserve() inserts into the same vector, because that insert
        // could invalidate `found`. The current name then becomes reserved, so a restore swaps the
        // two names.
        list.erase(found);
        reserve(chat->id, chat->username);
        chat->username = username;
        return ok(m_world.chatJson(*chat, userId));
    }

    Reply setLifetime(const RecordedRequest &request, const QString &key, qint64 userId)
    {
        DemoChat *chat = m_world.chatByKey(key);
        if (!chat)
            return refuse(404, "Chat not found");
        const DemoMember *member = chat->member(userId);
        // In a direct chat any member may set the lifetime. In other chats only an owner or an
        // admin may.
        const bool allowed = member
            && (chat->isDirect() || member->role == QLatin1String("owner") || member->role == QLatin1String("admin"));
        if (!allowed)
            return refuse(403, "Only the owner or an admin can change the message lifetime");
        // A missing days value becomes null and is refused, as are strings such as "7" and any
        // integer not in the list.
        const auto days = request.body.value("days", json());
        static const std::vector<int> choices = { 0, 1, 7, 30, 90 };
        if (!days.is_number_integer() || std::find(choices.begin(), choices.end(), days.get<int>()) == choices.end())
            return refuse(400, "days must be one of 0, 1, 7, 30, 90");
        chat->messageTtlDays = days.get<int>();
        return ok(m_world.chatJson(*chat, userId));
    }

    Reply clearHistory(const QString &key, qint64 userId)
    {
        DemoChat *chat = m_world.chatByKey(key);
        if (!chat)
            return refuse(404, "Chat not found");
        if (!isOwner(*chat, userId))
            return refuse(403, "Only the owner can clear the history");
        // The history is cleared first, then every member, the caller included, gets a
        // chat_cleared event carrying the chat id.
        m_world.messages(chat->id).clear();
        for (const DemoMember &member : chat->members)
            m_backend.pushJsonTo(
                member.userId, { { "type", "chat_cleared" }, { "data", { { "chat_id", chat->id } } } });
        return done();
    }

    Reply memberSettings(const RecordedRequest &request, const QString &key, qint64 userId)
    {
        DemoChat *chat = m_world.chatByKey(key);
        if (!chat)
            return refuse(404, "Chat not found");
        if (!chat->member(userId))
            return refuse(403, "You are not a member of this chat");
        // The value must be a JSON boolean, so the string "true" is refused.
        const auto enabled = request.body.value("notifications_enabled", json());
        if (!enabled.is_boolean())
            return refuse(400, "notifications_enabled is required");
        // Only the demo account's choice is stored, on the chat itself. Other members get the same
        // success reply, but nothing changes.
        if (userId == m_world.demoUserId())
            chat->notificationsEnabled = enabled.get<bool>();
        return done();
    }

    FakeBackend &m_backend;
    DemoWorld &m_world;
    // Keyed by chat id. reservations() creates each list lazily on first access.
    std::map<qint64, std::vector<Reservation>> m_reservations;
};

} // namespace

void installChatInfoDemo(FakeBackend &backend, DemoWorld &world)
{
    // A shared_ptr owner is required here because on() calls shared_from_this().
    std::make_shared<ChatInfoRoutes>(backend, world)->install();
}

} // namespace moxil::devserver
