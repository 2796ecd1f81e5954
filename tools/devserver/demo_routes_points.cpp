// The dev server's point details and events: renewal and reports of points, the events of a point as each
// viewer sees them (status from the clock, chat membership, own participation), creating an event from the
// owner's wallet, deleting it with a refund, and the QR participation: a short-lived token for a member and
// the owner's scan, which pays the reward from the event's bank and pushes "qr_activated" to the participant.

#include "demo_routes.h"

#include "demo_replies.h"
#include "demo_world.h"

#include "support/fake_backend.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpressionMatch>

#include <algorithm>
#include <memory>

namespace moxil::devserver {

namespace {

using nlohmann::json;

// Serves a fake backend's point and event routes from the shared DemoWorld: renewing and reporting
// points, listing, creating and deleting a point's events, and issuing and scanning QR
// participation tokens. Stored events are raw JSON in the world's event list, and eventFor turns
// each into a per-viewer copy whose status is recomputed from the clock. Creating an event charges
// the owner for its bank, which deleting refunds and scanning pays out per participant. Tokens
// live in this object's memory only. A member must request one with the event active and then have
// the owner scan it within kTokenSeconds.
constexpr qint64 kTokenSeconds = 60;
const char *const kReportReasons[] = { "spam", "hate_speech", "pornography", "drugs", "violence", "scam", "terrorism" };

// Returns the parsed time in UTC, or nothing when the value is not a string or does not parse as
// ISO 8601 with optional milliseconds.
std::optional<QDateTime> timeOf(const json &value)
{
    if (!value.is_string())
        return std::nullopt;
    const QDateTime at = QDateTime::fromString(QString::fromStdString(value.get<std::string>()), Qt::ISODateWithMs);
    return at.isValid() ? std::optional<QDateTime>(at.toUTC()) : std::nullopt;
}

// Accepts a JSON integer or a string holding one. So "12" gives 12, while 12.5, true or null give
// the fallback.
qint64 integerOf(const json &value, qint64 fallback = 0)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_string()) {
        bool ok = false;
        const qint64 parsed = QString::fromStdString(value.get<std::string>()).toLongLong(&ok);
        return ok ? parsed : fallback;
    }
    return fallback;
}

// Handlers capture a raw this, and the object is owned through a shared pointer that on() passes
// to onSignedIn.
class PointRoutes : public std::enable_shared_from_this<PointRoutes> {
public:
    PointRoutes(FakeBackend &backend, DemoWorld &world)
        : m_backend(backend)
        , m_world(world)
    {
    }

    void install()
    {
        // Seeding happens once, when the routes are installed, so the demo events exist before any
        // request arrives.
        seed();
        on("POST", QStringLiteral("/points/(\\d+)/renew"),
            [this](const RecordedRequest &, const auto &match, qint64 user) { return renew(match, user); });
        on("POST", QStringLiteral("/points/(\\d+)/report"),
            [this](const RecordedRequest &request, const auto &match, qint64) { return report(request, match); });
        on("GET", QStringLiteral("/events/point/(\\d+)"),
            [this](const RecordedRequest &, const auto &match, qint64 user) {
                // Each stored event on the point is rewritten for the viewer, so two users can see
                // different membership and participation flags for the same event.
                json list = json::array();
                const qint64 pointId = match.captured(1).toLongLong();
                for (const json &event : m_world.events()) {
                    if (event.value("point_id", qint64(0)) == pointId)
                        list.push_back(eventFor(event, user));
                }
                return ok(list);
            });
        on("POST", QStringLiteral("/events"),
            [this](const RecordedRequest &request, const auto &, qint64 user) { return create(request, user); });
        on("DELETE", QStringLiteral("/events/(\\d+)"),
            [this](const RecordedRequest &, const auto &match, qint64 user) { return remove(match, user); });
        on("POST", QStringLiteral("/events/(\\d+)/qr"),
            [this](const RecordedRequest &, const auto &match, qint64 user) { return token(match, user); });
        on("POST", QStringLiteral("/events/scan"),
            [this](const RecordedRequest &request, const auto &, qint64 user) { return scan(request, user); });
    }

private:
    // An issued QR token: which event, which participant it was issued to, and when it stops being
    // accepted.
    struct Token {
        qint64 eventId = 0;
        qint64 userId = 0;
        QDateTime expiresAt;
    };

    // shared_from_this() only works because installPointRoutes creates this object with
    // make_shared. Calling install() on an object not owned by a shared_ptr throws
    // std::bad_weak_ptr.
    void on(const QByteArray &method, const QString &pattern,
        std::function<Reply(const RecordedRequest &, const QRegularExpressionMatch &, qint64)> handler)
    {
        onSignedIn(m_backend, shared_from_this(), method, pattern, std::move(handler));
    }

    // Events of every state on the demo user's own point (203) and on points of chats the user belongs to.
    void seed()
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const qint64 demo = m_world.demoUserId();
        const auto add = [&](qint64 id, qint64 pointId, const char *title, const char *description, qint64 reward,
                             qint64 max, qint64 count, qint64 startHours, qint64 endHours, QList<qint64> participants) {
            // Events on a point the world does not have are silently skipped.
            const DemoPoint *point = m_world.pointById(pointId);
            if (!point)
                return;
            json ids = json::array();
            for (qint64 participant : participants)
                ids.push_back(participant);
            // The bank holds the reward for each unfilled spot. For event 302 that is 3 * (10 - 4)
            // = 18. The stored "upcoming" status is only a placeholder, because eventFor
            // recomputes it from starts_at and ends_at.
            m_world.events().append(
                json { { "id", id }, { "title", title }, { "description", description }, { "point_id", pointId },
                    { "creator_id", point->fields.value("owner_id", qint64(0)) }, { "reward_per_participant", reward },
                    { "max_participants", max }, { "bank_balance", reward * (max - count) },
                    { "participants_count", count }, { "participants", json::array() }, { "participant_ids", ids },
                    { "created_at", isoUtc(now.addDays(-3)) }, { "starts_at", isoUtc(now.addSecs(startHours * 3600)) },
                    { "ends_at", isoUtc(now.addSecs(endHours * 3600)) }, { "status", "upcoming" } });
        };
        // Started an hour ago and ends in five hours, so it reads as active.
        add(302, 203, "Free walking tour", "Meet at the pharmacy corner; scan your code with the guide.", 3, 10, 4, -1,
            5, {});
        add(303, 203, "Christmas market warm-up", "", 0, 50, 0, 30, 34, {});
        // Ended seventy hours ago, so it reads as completed, and remove() will refuse it.
        add(304, 203, "Summer photo walk", "Best shots of the square won a postcard.", 2, 5, 5, -72, -70, {});
        add(305, 201, "Free cardamom bun", "Show your code at the counter.", 5, 20, 6, -2, 6, {});
        // Full at 3 of 3, so token() answers "All spots are taken".
        add(306, 208, "Print your sticker", "One sticker per participant.", 1, 3, 3, -1, 24, {});
        // The demo user is already in participant_ids, so this event shows has_participated for
        // them.
        add(307, 206, "Morning run", "Run a lap with the club.", 4, 30, 9, -3, 3, { demo });
        add(308, 210, "Harbour clean-up", "Gloves and bags provided.", 2, 15, 2, -1, 8, {});
    }

    json eventFor(const json &stored, qint64 viewer) const
    {
        // Works on a copy, so the stored event keeps its participant_ids and its stored status.
        json event = stored;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const auto starts = timeOf(event["starts_at"]);
        const auto ends = timeOf(event["ends_at"]);
        // Example: starts one hour ago and ends in five hours gives "active". If either time fails
        // to parse, the stored status is left as it is.
        if (starts && ends)
            event["status"] = now < *starts ? "upcoming" : now > *ends ? "completed" : "active";
        const DemoPoint *point = m_world.pointById(event.value("point_id", qint64(0)));
        const DemoChat *chat
            = point ? const_cast<DemoWorld &>(m_world).chatById(point->fields.value("chat_id", qint64(0))) : nullptr;
        // Membership is looked up through the point's chat_id. A missing point or chat means not a
        // member.
        event["is_chat_member"] = chat && chat->member(viewer) != nullptr;
        bool participated = false;
        for (const json &id : event.value("participant_ids", json::array()))
            participated = participated || id.get<qint64>() == viewer;
        event["has_participated"] = participated;
        // participant_ids is stripped, so replies never list who took part.
        event.erase("participant_ids");
        return event;
    }

    // Returns a pointer into the world's event list. It stays valid only until that list is
    // appended to or has items removed.
    json *eventById(qint64 id)
    {
        for (json &event : m_world.events()) {
            if (event.value("id", qint64(0)) == id)
                return &event;
        }
        return nullptr;
    }

    Reply renew(const QRegularExpressionMatch &match, qint64 user)
    {
        DemoPoint *point = m_world.pointById(match.captured(1).toLongLong());
        if (!point)
            return refuse(404, "Point not found");
        if (point->fields.value("owner_id", qint64(0)) != user)
            return refuse(403, "Only the owner can renew the point");
        // A integer renewal_cost wins. Otherwise monthly_cost is used, defaulting to 1.
        const qint64 cost = point->fields.value("renewal_cost", json(nullptr)).is_number_integer()
            ? point->fields["renewal_cost"].get<qint64>()
            : point->fields.value("monthly_cost", qint64(1));
        // Only the demo user's wallet is charged. Any other owner renews without a charge.
        if (user == m_world.demoUserId()
            && !m_world.charge(cost, "purchase",
                QStringLiteral("Renewal: %1").arg(QString::fromStdString(point->fields.value("name", std::string()))),
                point->fields.value("id", qint64(0))))
            return refuse(400, "insufficient funds");
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const auto expires = timeOf(point->fields.value("expires_at", json()));
        // Extends from the later of the current expiry and now. A point that expires in 5 days
        // gets 35 days from now, and an already expired one gets 30 days from now.
        const QDateTime base = expires && *expires > now ? *expires : now;
        point->fields["expires_at"] = isoUtc(base.addSecs(30 * 86400));
        point->fields["status"] = "active";
        point->fields["days_until_deletion"] = nullptr;
        return ok(m_world.pointJson(*point, user));
    }

    Reply report(const RecordedRequest &request, const QRegularExpressionMatch &match)
    {
        if (!m_world.pointById(match.captured(1).toLongLong()))
            return refuse(404, "Point not found");
        // A body that is not an object, or has no reason, yields null, which fails the check
        // below.
        const json reason
            = request.body.is_object() ? json(request.body.value("reason", nlohmann::ordered_json())) : json();
        const bool known = reason.is_string()
            && std::any_of(std::begin(kReportReasons), std::end(kReportReasons),
                [&](const char *code) { return reason.get<std::string>() == code; });
        if (!known)
            return refuse(400, "Unknown report reason");
        // Nothing is recorded. The route only validates the reason.
        return Reply::json(200, { { "message", "Report submitted" } });
    }

    Reply create(const RecordedRequest &request, qint64 user)
    {
        const nlohmann::ordered_json &body = request.body;
        if (!body.is_object())
            return refuse(400, "A JSON body is required");
        // point_id may arrive as an integer or as a numeric string.
        DemoPoint *point = m_world.pointById(integerOf(json(body.value("point_id", nlohmann::ordered_json()))));
        if (!point)
            return refuse(404, "Point not found");
        if (point->fields.value("owner_id", qint64(0)) != user)
            return refuse(403, "Only the point's owner can create events");
        const std::string title = body.value("title", std::string());
        // A missing or non-integer reward falls back to -1, and max_participants to 0, so both are
        // rejected by the check below.
        const qint64 reward = integerOf(json(body.value("reward_per_participant", nlohmann::ordered_json())), -1);
        const qint64 max = integerOf(json(body.value("max_participants", nlohmann::ordered_json())), 0);
        const auto starts = timeOf(json(body.value("starts_at", nlohmann::ordered_json())));
        const auto ends = timeOf(json(body.value("ends_at", nlohmann::ordered_json())));
        // Requires a non-blank title, a reward of 0 or more, 1 to 100 participants, both times
        // parseable, and an end no earlier than the start.
        if (QString::fromStdString(title).trimmed().isEmpty() || reward < 0 || max < 1 || max > 100 || !starts || !ends
            || *ends < *starts)
            return refuse(400, "Invalid event");
        // The full bank is reserved at creation. A reward of 3 with 10 spots charges 30, and a
        // zero reward charges nothing.
        const qint64 bank = reward * max;
        if (bank > 0 && user == m_world.demoUserId()
            && !m_world.charge(bank, "eventReward", QStringLiteral("Event bank: %1").arg(QString::fromStdString(title)),
                point->fields.value("id", qint64(0))))
            return refuse(400, "insufficient funds");
        // New ids start at 400 and otherwise follow the highest existing id. With the seeded ids
        // 302 to 308, the first created event gets 400 and the next gets 401.
        qint64 id = 400;
        for (const json &event : m_world.events())
            id = std::max(id, event.value("id", qint64(0)) + 1);
        json event { { "id", id }, { "title", title }, { "description", body.value("description", std::string()) },
            { "point_id", point->fields["id"] }, { "creator_id", user }, { "reward_per_participant", reward },
            { "max_participants", max }, { "bank_balance", bank }, { "participants_count", 0 },
            { "participants", json::array() }, { "participant_ids", json::array() },
            { "created_at", isoUtc(QDateTime::currentDateTimeUtc()) }, { "starts_at", isoUtc(*starts) },
            { "ends_at", isoUtc(*ends) }, { "status", "upcoming" } };
        m_world.events().append(event);
        // The reply shows the event as the creator sees it, with its status already computed.
        return ok(eventFor(event, user));
    }

    Reply remove(const QRegularExpressionMatch &match, qint64 user)
    {
        const qint64 id = match.captured(1).toLongLong();
        json *event = eventById(id);
        if (!event)
            return refuse(404, "Event not found");
        const DemoPoint *point = m_world.pointById(event->value("point_id", qint64(0)));
        if (!point || point->fields.value("owner_id", qint64(0)) != user)
            return refuse(403, "Only the point's owner can delete its events");
        // The status is computed from the clock rather than read from storage, so an event whose
        // end has passed cannot be deleted even though it was stored as "upcoming".
        if (eventFor(*event, user)["status"] == "completed")
            return refuse(400, "A completed event cannot be deleted");
        // Only what is left in the bank is returned, so rewards already paid out stay spent. A
        // negative charge credits the demo wallet.
        const qint64 refund = event->value("bank_balance", qint64(0));
        if (refund > 0 && user == m_world.demoUserId())
            m_world.charge(-refund, "eventReward", QStringLiteral("Event refund"), id);
        // Removal goes by id after the checks, so the event pointer above is not used after this
        // line.
        m_world.events().removeIf([id](const json &e) { return e.value("id", qint64(0)) == id; });
        return Reply::json(200, { { "message", "Event deleted" } });
    }

    Reply token(const QRegularExpressionMatch &match, qint64 user)
    {
        const qint64 id = match.captured(1).toLongLong();
        const json *stored = eventById(id);
        if (!stored)
            return refuse(404, "Event not found");
        // The checks run on the viewer's computed copy, so they see the current status and this
        // user's membership and participation.
        const json event = eventFor(*stored, user);
        if (event["status"] != "active")
            return refuse(400, "The event is not active");
        if (!event["is_chat_member"].get<bool>())
            return refuse(403, "Join the chat to participate");
        if (event["has_participated"].get<bool>())
            return refuse(400, "You already received your reward");
        if (event["participants_count"].get<qint64>() >= event["max_participants"].get<qint64>())
            return refuse(400, "All spots are taken");
        // The token text is the event id followed by 16 zero-padded hex digits from a 64-bit
        // random number. The random part keeps tokens for the same event distinct.
        const QString text = QStringLiteral("mxq-%1-%2")
                                 .arg(id)
                                 .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        // Tokens last kTokenSeconds, which is 60 seconds. Expired ones are dropped only when
        // scanned, and a user may hold several unexpired tokens at once.
        const QDateTime expires = QDateTime::currentDateTimeUtc().addSecs(kTokenSeconds);
        m_tokens.insert(text, Token { id, user, expires });
        return ok({ { "token", text.toStdString() }, { "expires_at", isoUtc(expires) } });
    }

    Reply scan(const RecordedRequest &request, qint64 user)
    {
        // A missing or non-string token becomes an empty string, which is never a key in m_tokens,
        // so it is refused as invalid.
        const QString text
            = request.body.is_object() && request.body.value("token", nlohmann::ordered_json()).is_string()
            ? QString::fromStdString(request.body["token"].get<std::string>())
            : QString();
        const auto found = m_tokens.constFind(text);
        if (found == m_tokens.cend())
            return refuse(400, "Invalid QR code");
        // The token is copied before any removal from m_tokens, so its fields stay usable
        // afterwards.
        const Token token = *found;
        if (token.expiresAt < QDateTime::currentDateTimeUtc()) {
            m_tokens.remove(text);
            return refuse(400, "The QR code has expired");
        }
        json *stored = eventById(token.eventId);
        if (!stored)
            return refuse(404, "Event not found");
        const DemoPoint *point = m_world.pointById(stored->value("point_id", qint64(0)));
        // The caller here is the scanner, and only the point's owner may scan. The token's userId
        // is the participant.
        if (!point || point->fields.value("owner_id", qint64(0)) != user)
            return refuse(403, "Only the point's owner can scan codes");
        // The event is re-evaluated for the participant because it may have ended, filled up, or
        // already rewarded them since the token was issued. In that case the token is kept until
        // it expires.
        const json event = eventFor(*stored, token.userId);
        if (event["status"] != "active" || event["has_participated"].get<bool>()
            || event["participants_count"].get<qint64>() >= event["max_participants"].get<qint64>())
            return refuse(400, "This code can no longer be used");
        // The token is consumed only once every check has passed, so it cannot pay twice.
        m_tokens.remove(text);
        const qint64 reward = stored->value("reward_per_participant", qint64(0));
        (*stored)["participants_count"] = stored->value("participants_count", qint64(0)) + 1;
        (*stored)["bank_balance"] = std::max<qint64>(stored->value("bank_balance", qint64(0)) - reward, 0);
        (*stored)["participant_ids"].push_back(token.userId);
        // The bank is reduced but clamped at zero, and the reward is credited, via a negative
        // charge, only when the participant is the demo user.
        if (reward > 0 && token.userId == m_world.demoUserId())
            m_world.charge(-reward, "eventReward",
                QStringLiteral("Reward: %1").arg(QString::fromStdString(stored->value("title", std::string()))),
                token.eventId);
        // The participant is notified over the push channel, separately from this reply to the
        // scanner.
        m_backend.pushJsonTo(token.userId,
            { { "type", "qr_activated" }, { "data", { { "event_id", token.eventId }, { "reward", reward } } } });
        return ok({ { "reward", reward }, { "participant_user_id", token.userId } });
    }

    FakeBackend &m_backend;
    DemoWorld &m_world;
    // Issued tokens keyed by their text. They are held in memory only and are not part of
    // DemoWorld.
    QHash<QString, Token> m_tokens;
};

} // namespace

// Creates the route set and registers its routes, seeding the demo events first.
void installPointRoutes(FakeBackend &backend, DemoWorld &world)
{
    std::make_shared<PointRoutes>(backend, world)->install();
}

} // namespace moxil::devserver
