// The dev server's account, profile, reputation, wallet-top-up and notification routes beyond the basic ones:
// the login sessions with the names of the systems the clients sent, the blocked users, the username history,
// the reputation events and histories, other users' chats and points, the wallet's transactions over the past
// months, a payment session on loopback and notifications of every kind with a report to settle.

#include "demo_routes.h"

#include "demo_replies.h"
#include "demo_world.h"

#include "support/fake_backend.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

namespace moxil::devserver {

namespace {

// A small deterministic pseudo-random sequence, so the demo data is the same on every start.
struct Sequence {
    // The generator's whole state. Each next() advances it, so the same seed always yields the
    // same sequence.
    quint32 state;
    int next(int bound)
    {
        // A linear congruential step modulo 2^32, relying on unsigned wrap-around.
        state = state * 1664525u + 1013904223u;
        // Drops the low 8 bits, which repeat with short periods in this kind of generator, then
        // reduces to 0..bound-1. bound must be positive.
        return int((state >> 8) % quint32(bound));
    }
};

// Holds the account-page state that DemoWorld does not: other devices, blocks, username history,
// seeded reputation events and transactions, and the payment counter. It registers the routes that
// read and change this state. Because on() uses shared_from_this, an instance must be created by
// make_shared.
class AccountRoutes : public std::enable_shared_from_this<AccountRoutes> {
public:
    AccountRoutes(FakeBackend &backend, DemoWorld &world)
        : m_backend(backend)
        , m_world(world)
        , m_now(QDateTime::currentDateTimeUtc())
    {
    }

    void install()
    {
        // Seeding must come before any route reads the lists; it also adds to the world's
        // notifications.
        seed();
        installSessions();
        installProfiles();
        installReputation();
        installWallet();
        installNotifications();
    }

private:
    void on(const QByteArray &method, const QString &pattern, UserHandler handler)
    {
        onSignedIn(m_backend, shared_from_this(), method, pattern, std::move(handler));
    }

    // Searches usernames through chat memberships only, so a user in no chat is not found. Returns
    // 0 when the name is absent, and callers treat 0 as no id.
    qint64 personId(const char *username) const
    {
        for (const DemoChat &chat : m_world.chats()) {
            for (const DemoMember &member : chat.members) {
                const json user = m_world.userJson(member.userId);
                // A missing username yields JSON null, which never equals the name.
                if (user.value("username", json()) == username)
                    return member.userId;
            }
        }
        return 0;
    }

    void seed()
    {
        // Other devices of the demo account; the current one comes from the tokens the backend issued.
        m_otherSessions = {
            { { "id", 9001 }, { "is_current", false }, { "device_name", "Pixel 8" }, { "os", "Android" },
                { "app_version", "1.0.1" }, { "last_ip", "192.0.2.14" },
                { "last_seen_at", isoUtc(m_now.addSecs(-3 * 3600)) }, { "created_at", isoUtc(m_now.addDays(-40)) } },
            { { "id", 9002 }, { "is_current", false }, { "device_name", "iPhone" }, { "os", "iOS" },
                { "app_version", "1.0.2" }, { "last_ip", "198.51.100.7" },
                { "last_seen_at", isoUtc(m_now.addDays(-2)) }, { "created_at", isoUtc(m_now.addDays(-75)) } },
            { { "id", 9003 }, { "is_current", false }, { "os", "Windows" }, { "app_version", "1.0.0" },
                { "last_seen_at", isoUtc(m_now.addDays(-12)) }, { "created_at", isoUtc(m_now.addDays(-120)) } },
        };
        // Blocks only those of the two names that are found in some chat.
        for (const char *name : { "mikk", "lucas" }) {
            if (const qint64 id = personId(name))
                m_blocked.append(id);
        }
        // Each entry is a former username, held for the account until expires_at.
        m_usernameHistory = json::array({
            { { "username", "demo_fox" }, { "expires_at", isoUtc(m_now.addDays(21)) } },
            { { "username", "tallinn_walker" }, { "expires_at", isoUtc(m_now.addDays(4)) } },
        });
        seedReputationEvents();
        seedTransactions();
        seedNotifications();
    }

    // Two years of reputation events, most days one or two, the newest first as the backend sends them.
    void seedReputationEvents()
    {
        static const char *const types[] = { "checkin", "invite_accepted", "reaction_positive", "reaction_negative",
            "report_approved", "mod_deleted", "hate_speech", "spam_repeat", "report_confirmed", "streak_bonus" };
        static const int points[] = { 1, 5, 2, -2, -10, -5, -8, -4, 10, 3 };
        static const char *const chats[] = { "Old Town Neighbours", "Kalamaja Coffee Club", "Kadriorg Runners", "" };
        Sequence random { 7 };
        json events = json::array();
        // Counts back from today across 730 days, drawing 0 to 2 events per day, about 730 events
        // in all.
        for (int day = 0; day < 730; ++day) {
            const int count = random.next(3);
            for (int i = 0; i < count; ++i) {
                // Early days lean positive, so the chart shows a rise and a few dips.
                int kind = random.next(10);
                // On days older than 400, each of the negative kinds 3 to 7 is turned into kind 2
                // (+2 points) with a one-in-two chance.
                if (day > 400 && kind >= 3 && kind <= 7 && random.next(2) == 0)
                    kind = 2;
                // Each event falls within the 20 hours before that day's instant, so a day-0 event
                // is up to 20 hours old.
                const QDateTime at = m_now.addDays(-day).addSecs(-qint64(random.next(20 * 3600)));
                // Ids count up from 7000 in generation order, so the newest event has the lowest
                // id. One chat draw in four gives an empty chat name.
                events.push_back(
                    { { "id", 7000 + events.size() }, { "points", points[kind] }, { "event_type", types[kind] },
                        { "chat_name", chats[random.next(4)] }, { "created_at", isoUtc(at) } });
            }
        }
        // One event whose date the client cannot read: it is listed and left out of the chart.
        events.push_back({ { "id", 6999 }, { "points", 1 }, { "event_type", "checkin" }, { "chat_name", "" },
            { "created_at", "soon" } });
        m_reputationEvents = events;
    }

    // Wallet movements over the past fourteen months, besides those the demo world books itself.
    void seedTransactions()
    {
        static const char *const types[] = { "robokassa", "purchase", "adReward", "referral", "dailyBonus",
            "eventReward", "chatCreation", "squarePurchase", "squareUpgrade", "usernameChange", "usernameChangeRefund",
            "transfer", "transfer_rollback", "rustore" };
        static const int amounts[] = { 100, -5, 10, 12, 2, 5, -1, -1, -2, -10, 10, -20, 20, 300 };
        // kinds is the length of types. amounts must stay the same length (14) so that indexing by
        // kind stays in range.
        constexpr int kinds = int(std::size(types));
        Sequence random { 11 };
        qint64 id = 6100;
        // One type the wallet has no label for, shown as sent.
        m_extraTransactions.push_back({ { "id", id++ }, { "user_id", m_world.demoUserId() }, { "amount", 7 },
            { "type", "gift" }, { "description", "gift" }, { "timestamp", isoUtc(m_now.addDays(-4)) },
            { "related_entity_id", json() } });
        // Steps back 1 to 5 days at a time from day 3 to at most day 419, so there is about one
        // movement every three days.
        for (int day = 3; day < 420; day += 1 + random.next(5)) {
            const int kind = random.next(kinds);
            // Kinds 0 and 13 are marked as payments. They and kind 7 carry a related id of 512
            // plus id mod 100, so id 6137 gives 549.
            const bool payment = kind == 0 || kind == 13;
            m_extraTransactions.push_back({ { "id", id }, { "user_id", m_world.demoUserId() },
                { "amount", amounts[kind] }, { "type", types[kind] }, { "description", types[kind] },
                { "timestamp", isoUtc(m_now.addDays(-day).addSecs(-qint64(random.next(12 * 3600)))) },
                { "related_entity_id", payment || kind == 7 ? json(512 + id % 100) : json() } });
            ++id;
        }
    }

    // Notifications of every kind the client knows, after the ones the demo world seeds.
    void seedNotifications()
    {
        // ago(m) is the ISO time m minutes before m_now.
        const auto ago = [this](int minutes) { return isoUtc(m_now.addSecs(-60 * qint64(minutes))); };
        const json oldTown = { { "chat_id", 11 }, { "chat_name", "Old Town Neighbours" } };
        // Copies extra's members into base, overwriting keys they share, so one set of chat fields
        // can be added to several notifications.
        auto with = [&](json base, const json &extra) {
            for (const auto &[key, value] : extra.items())
                base[key] = value;
            return base;
        };
        // Ids run from 420 to 432. The ban in 429 ends 24 hours after it was issued, because its
        // time is 1440 minutes later than the notification's.
        QList<json> more = {
            with({ { "id", 420 }, { "type", "message_reported" }, { "is_read", false }, { "created_at", ago(25) },
                     { "message_id", "1001" }, { "report_id", 77 }, { "count", 3 },
                     { "message_preview",
                         "Buy cheap followers now!!! Visit the link in my profile for a special "
                         "deal, only today, hurry up before it is gone" } },
                oldTown),
            with({ { "id", 421 }, { "type", "square_captured" }, { "is_read", false }, { "created_at", ago(95) } },
                oldTown),
            with(
                { { "id", 422 }, { "type", "square_lost" }, { "is_read", true }, { "created_at", ago(700) } }, oldTown),
            with({ { "id", 423 }, { "type", "square_defended" }, { "is_read", true }, { "created_at", ago(760) },
                     { "actor_name", "Kassisaba Night Owls" } },
                oldTown),
            { { "id", 424 }, { "type", "point_expiring_day" }, { "is_read", true }, { "created_at", ago(1600) },
                { "point_id", 205 }, { "point_name", "Rotermann Bakery" } },
            { { "id", 425 }, { "type", "point_expiring_today" }, { "is_read", true }, { "created_at", ago(1700) },
                { "point_id", 203 }, { "point_name", "Town Hall Square" } },
            { { "id", 426 }, { "type", "tolven_invite_reward" }, { "is_read", true }, { "created_at", ago(3000) },
                { "amount", 12 }, { "chat_name", "Old Town Neighbours" } },
            with({ { "id", 427 }, { "type", "reputation_can_points" }, { "is_read", true },
                     { "created_at", ago(4000) } },
                oldTown),
            { { "id", 428 }, { "type", "reputation_cannot_send" }, { "is_read", true }, { "created_at", ago(6000) },
                { "chat_id", 15 }, { "chat_name", "Pirita Sailing" } },
            { { "id", 429 }, { "type", "temp_banned" }, { "is_read", true }, { "created_at", ago(9000) },
                { "chat_id", 15 }, { "chat_name", "Pirita Sailing" }, { "ban_until", ago(9000 - 24 * 60) } },
            { { "id", 430 }, { "type", "perm_banned" }, { "is_read", true }, { "created_at", ago(12000) },
                { "chat_id", 15 }, { "chat_name", "Pirita Sailing" } },
            with({ { "id", 431 }, { "type", "report_confirmed" }, { "is_read", true }, { "created_at", ago(14000) } },
                oldTown),
            { { "id", 432 }, { "type", "chat_absorbed" }, { "is_read", true }, { "created_at", ago(16000) },
                { "chat_id", 99 }, { "chat_name", "Harbour Walkers" }, { "new_chat_id", 11 },
                { "new_chat_name", "Old Town Neighbours" } },

        };
        // Changes the world's list in place. takeFirst removes the report from more, and the rest
        // go to the back, after the world's own entries.
        QList<json> &notifications = m_world.notifications();
        notifications.prepend(more.takeFirst()); // the report is the newest
        for (json &n : more)
            notifications.append(std::move(n));
    }

    // ---- Sessions ----

    void installSessions()
    {
        on("GET", QStringLiteral("/auth/sessions"),
            [this](const RecordedRequest &request, const auto &, qint64 userId) {
                // One entry per signed-in device, with the system and version it sent when it signed in; a
                // renewal at the next start keeps its session.
                json list = json::array();
                // Absent when the request's token has no session, and then no entry is marked
                // current.
                const std::optional<qint64> current = m_backend.sessionIdOf(request);
                for (const FakeBackend::Session &session : m_backend.liveSessions(userId)) {
                    // created_at is derived as one hour before expiresAt (seconds since the
                    // epoch), so an expiry at 13:00 gives 12:00. last_seen_at is always the
                    // request time.
                    json entry = { { "id", session.id }, { "is_current", current == session.id },
                        { "last_ip", "127.0.0.1" }, { "last_seen_at", isoUtc(QDateTime::currentDateTimeUtc()) },
                        { "created_at", isoUtc(QDateTime::fromSecsSinceEpoch(session.expiresAt - 3600, Qt::UTC)) } };
                    if (!session.os.isEmpty())
                        entry["os"] = session.os.toStdString();
                    if (!session.appVersion.isEmpty())
                        entry["app_version"] = session.appVersion.toStdString();
                    list.push_back(entry);
                }
                // Only the demo account also lists the seeded other devices.
                if (userId == m_world.demoUserId()) {
                    for (const json &other : m_otherSessions)
                        list.push_back(other);
                }
                return ok(list);
            });
        // The pattern accepts only ids 9000 to 9099, the range of the seeded devices 9001 to 9003.
        on("DELETE", QStringLiteral("/auth/sessions/(90\\d\\d)"),
            [this](const RecordedRequest &, const auto &match, qint64) {
                const qint64 id = match.captured(1).toLongLong();
                // removeIf returns the number removed, so zero answers 404. The list is shared by
                // every caller.
                const auto removed
                    = m_otherSessions.removeIf([id](const json &s) { return s["id"].get<qint64>() == id; });
                return removed ? Reply::json(200, { { "message", "Session revoked" } }) : notFound("Session not found");
            });
        // Clears only the seeded devices; the backend's live sessions stay.
        on("DELETE", QStringLiteral("/auth/sessions/all"), [this](const RecordedRequest &, const auto &, qint64) {
            m_otherSessions.clear();
            return Reply::json(200, { { "message", "Sessions revoked" } });
        });
    }

    // ---- Profiles: blocks, username history, other users' chats and points ----

    void installProfiles()
    {
        on("GET", QStringLiteral("/users/me/blocks"), [this](const RecordedRequest &, const auto &, qint64 userId) {
            json list = json::array();
            // Every other caller gets an empty list.
            if (userId == m_world.demoUserId()) {
                for (qint64 id : m_blocked)
                    list.push_back(m_world.userJson(id));
            }
            return ok(list);
        });
        on("DELETE", QStringLiteral("/users/me/blocks/(\\d+)"),
            [this](const RecordedRequest &, const auto &match, qint64) {
                const qint64 id = match.captured(1).toLongLong();
                // removeAll returns how many were removed. The POST below never adds a duplicate,
                // so the count is 0 or 1.
                return m_blocked.removeAll(id) ? done() : notFound("User is not blocked");
            });
        on("POST", QStringLiteral("/users/me/blocks/(\\d+)"),
            [this](const RecordedRequest &, const auto &match, qint64) {
                const qint64 id = match.captured(1).toLongLong();
                if (!m_blocked.contains(id))
                    m_blocked.append(id);
                return done();
            });

        on("GET", QStringLiteral("/users/me/username-history"),
            [this](const RecordedRequest &, const auto &, qint64) { return ok(m_usernameHistory); });
        on("PUT", QStringLiteral("/users/me/username"),
            [this](const RecordedRequest &request, const auto &, qint64 userId) {
                return changeUsername(userId, bodyText(request, "username"), false);
            });
        on("POST", QStringLiteral("/users/me/username/restore"),
            [this](const RecordedRequest &request, const auto &, qint64 userId) {
                // Restoring runs the same checks as a change but is never charged.
                return changeUsername(userId, bodyText(request, "username"), true);
            });

        on("GET", QStringLiteral("/users/(\\d+)/chats"),
            [this](const RecordedRequest &, const auto &match, qint64 viewer) {
                const qint64 id = match.captured(1).toLongLong();
                json list = json::array();
                for (const DemoChat &chat : m_world.chats()) {
                    // Lists only chats of type 0 that the user belongs to, each as the viewer sees
                    // it.
                    if (chat.type == 0 && chat.member(id))
                        list.push_back(m_world.chatJson(chat, viewer));
                }
                return ok(list);
            });
        on("GET", QStringLiteral("/users/(\\d+)/points"),
            [this](const RecordedRequest &, const auto &match, qint64 viewer) {
                const qint64 id = match.captured(1).toLongLong();
                json list = json::array();
                for (const DemoPoint &point : m_world.points()) {
                    // owner_id is used when present; creator_id is used only when owner_id is
                    // missing. A non-integer owner matches nobody.
                    const json owner = point.fields.value("owner_id", point.fields.value("creator_id", json()));
                    if (owner.is_number_integer() && owner.get<qint64>() == id)
                        list.push_back(m_world.pointJson(point, viewer));
                }
                // Points without a recorded creator are shown on the demo user's profile, so it is never empty.
                if (list.empty() && id == m_world.demoUserId()) {
                    for (const DemoPoint &point : m_world.points())
                        list.push_back(m_world.pointJson(point, viewer));
                }
                return ok(list);
            });
    }

    Reply changeUsername(qint64 userId, const QString &username, bool restore)
    {
        // Anchored, so the whole name must match: 3 to 30 letters, digits or underscores. Both
        // "ab" and "a-b" fail.
        static const QRegularExpression allowed(
            QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_]{3,30}")));
        if (!allowed.match(username).hasMatch())
            return Reply::json(400, { { "error", "Username may only contain Latin letters, digits and _ (3-30)" } });
        // Refuses any name that starts with admin in any letter case, such as "Admin_1".
        if (username.startsWith(QLatin1String("admin"), Qt::CaseInsensitive))
            return Reply::json(400, { { "error", "This username is reserved and cannot be used" } });
        // Checks uniqueness case-insensitively against other chat members' usernames, so "Demo"
        // clashes with an existing "demo". Users in no chat are not checked.
        for (const DemoChat &chat : m_world.chats()) {
            for (const DemoMember &member : chat.members) {
                const json user = m_world.userJson(member.userId);
                if (member.userId != userId && user.value("username", json("")).is_string()
                    && QString::fromStdString(user["username"].get<std::string>())
                            .compare(username, Qt::CaseInsensitive)
                        == 0)
                    return Reply::json(409, { { "error", "Username already taken" } });
            }
        }
        FakeBackend::Account *account = m_backend.accountById(userId);
        if (!account)
            return notFound("User not found");
        // Only the demo user pays 10 for a change. The charge comes after every check, so a
        // refused name costs nothing.
        if (!restore && userId == m_world.demoUserId()
            && !m_world.charge(10, "usernameChange", QStringLiteral("Username change"), std::nullopt))
            return Reply::json(402, { { "error", "insufficient funds" } });
        // The new name is dropped from the history and the old name goes to the front, held for 30
        // days. Restoring a held name therefore swaps it with the current one.
        const json previous = account->user.value("username", json());
        json history = json::array();
        for (const json &entry : m_usernameHistory) {
            if (entry.value("username", json()) != username.toStdString())
                history.push_back(entry);
        }
        // An account without a string username adds no history entry.
        if (previous.is_string())
            history.insert(history.begin(),
                { { "username", previous }, { "expires_at", isoUtc(QDateTime::currentDateTimeUtc().addDays(30)) } });
        m_usernameHistory = history;
        account->user["username"] = username.toStdString();
        return ok(account->user);
    }

    // ---- Reputation ----

    void installReputation()
    {
        on("GET", QStringLiteral("/users/me/reputation/events"),
            [this](const RecordedRequest &, const auto &, qint64 userId) {
                // Only the demo user has seeded events.
                return ok(userId == m_world.demoUserId() ? m_reputationEvents : json::array());
            });
        on("GET", QStringLiteral("/users/(\\d+)/reputation"),
            [this](const RecordedRequest &, const auto &match, qint64) {
                const qint64 id = match.captured(1).toLongLong();
                const json user = m_world.userJson(id);
                if (user.is_null())
                    return notFound("User not found");
                // A user without reputation_score is drawn towards 100.
                const qint64 score = user.value("reputation_score", qint64(100));
                // Four months of daily scores ending at today's, drawn from the user's id.
                Sequence random { quint32(id * 31 + 5) };
                json history = json::array();
                double value = 100;
                for (int day = 120; day >= 0; --day) {
                    // Each day closes a 1/(day+4) share of the gap to the score and adds noise
                    // from -4 to 4. The pull grows towards the end: on day 0 a quarter of the gap
                    // closes.
                    value += (double(score) - value) / (day + 4) + (random.next(9) - 4);
                    // The value is kept within 0 to 200.
                    value = std::clamp(value, 0.0, 200.0);
                    history.push_back({ { "date", isoUtc(m_now.addDays(-day)) }, { "score", std::round(value) } });
                }
                return ok({ { "global_score", score }, { "history", history } });
            });
        on("GET", QStringLiteral("/chats/([^/]+)/reputation/(\\d+)"),
            [this](const RecordedRequest &, const auto &match, qint64) {
                const qint64 id = match.captured(2).toLongLong();
                // The score depends only on the user id and the length of the chat key: id 2 with
                // key "11" seeds 36. It lies in 60 to 179.
                Sequence random { quint32(id * 17 + match.captured(1).size()) };
                return ok({ { "score", 60 + random.next(120) } });
            });
    }

    // ---- Wallet: transactions of a period and a payment session on loopback ----

    void installWallet()
    {
        on("GET", QStringLiteral("/wallet/transactions"),
            [this](const RecordedRequest &request, const auto &, qint64 userId) {
                // A missing or unreadable value reads as 0 and fails the check below.
                const int year = request.query.queryItemValue(QStringLiteral("year")).toInt();
                const int month = request.query.queryItemValue(QStringLiteral("month")).toInt();
                if (month < 1 || month > 12 || year < 1)
                    return Reply::json(400, { { "error", "year and month are required" } });
                json list = json::array();
                // The world's transactions are copied and the seeded ones appended, so sorting
                // leaves both sources unchanged.
                QList<json> all = m_world.transactions();
                all.append(m_extraTransactions);
                const auto timeOf = [](const json &transaction) {
                    return QDateTime::fromString(
                        QString::fromStdString(transaction["timestamp"].get<std::string>()), Qt::ISODateWithMs);
                };
                // Newest first, as the backend lists them.
                std::stable_sort(all.begin(), all.end(),
                    [&timeOf](const json &a, const json &b) { return timeOf(a) > timeOf(b); });
                for (const json &transaction : all) {
                    const QDateTime at = timeOf(transaction);
                    // Keeps the caller's transactions whose parsed date has the requested year and
                    // month, so year=2024&month=2 keeps February 2024.
                    if (transaction["user_id"].get<qint64>() == userId && at.date().year() == year
                        && at.date().month() == month)
                        list.push_back(transaction);
                }
                return ok(list);
            });
        on("POST", QStringLiteral("/wallet/robokassa/init"),
            [this](const RecordedRequest &request, const auto &, qint64) {
                // A body that is not an object, or one without coins, gives null and fails the
                // check.
                const json coins = request.body.is_object() ? request.body.value("coins", json()) : json();
                if (!coins.is_number_integer() || coins.get<qint64>() <= 0)
                    return Reply::json(400, { { "error", "coins must be a positive number" } });
                // The payment page of a real provider is https; the demo's sits on loopback under the same scheme.
                const QString url = QStringLiteral("https://127.0.0.1:%1/api/wallet/pay/%2?coins=%3")
                                        .arg(m_backend.port())
                                        .arg(++m_paymentSession)
                                        .arg(coins.get<qint64>());
                return ok({ { "payment_url", url.toStdString() }, { "invoice_id", m_paymentSession } });
            });
    }

    // ---- Notifications: a report to settle ----

    void installNotifications()
    {
        on("POST", QStringLiteral("/chats/([^/]+)/reports/(\\d+)/approve"),
            [](const RecordedRequest &request, const auto &, qint64) {
                // Only checks that ban is a boolean; the chat, the report id and the choice are
                // not used.
                if (!request.body.is_object() || !request.body.value("ban", json()).is_boolean())
                    return Reply::json(400, { { "error", "ban is required" } });
                return done();
            });
    }

    FakeBackend &m_backend;
    DemoWorld &m_world;
    QDateTime m_now;
    // The seeded other devices, shared by all callers and emptied by revocation.
    QList<json> m_otherSessions;
    // User ids in the demo user's block list, kept free of duplicates.
    QList<qint64> m_blocked;
    json m_usernameHistory;
    json m_reputationEvents;
    QList<json> m_extraTransactions;
    // The last payment session number handed out; 0 before the first.
    qint64 m_paymentSession = 0;
};

} // namespace

void installAccountDemoRoutes(FakeBackend &backend, DemoWorld &world)
{
    // make_shared is required for shared_from_this in on(). The routes' copies keep the object
    // alive after this temporary is gone.
    std::make_shared<AccountRoutes>(backend, world)->install();
}

} // namespace moxil::devserver
