// The dev server's point creation and editing routes: whether a point may go on a picked square and what it
// costs, the creation itself, and the owner's editor (update, base cost, username with its history and
// restore, deletion). What the screens show can be reached with the demo account:
// - a square of a chat the demo user belongs to allows a point (base cost = the square's level, commission =
//   the chat's point fee); a square of another chat is refused for lack of permission, the Kassisaba chat's
//   squares for low reputation, and a chat with points switched off with "not allowed";
// - creating costs the monthly total (base + commission + contacts + tags) from the wallet: "insufficient
//   funds" with --no-funds or an empty wallet; a point named "verify" is refused with "email_not_verified";
// - usernames: 3-30 of a-z, A-Z, 0-9 and "_"; a name in use is "already taken"; a given-up name stays
//   reserved for 30 days and can be restored.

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

// Days a username stays reserved for a point after the point changes away from it.
constexpr qint64 usernameReservationDays = 30;
// Chat id whose squares are refused with the low-reputation reason.
constexpr qint64 lowReputationChat = 17;

// Returns an empty string when the body is not an object, the key is missing or the value is not a
// string. A JSON number or null therefore reads the same as "".
QString text(const json &body, const char *key)
{
    return body.is_object() && body.contains(key) && body[key].is_string()
        ? QString::fromStdString(body[key].get<std::string>())
        : QString();
}

// A username that a point gave up, held for it until expiresAt.
struct Reservation {
    QString username;
    QDateTime expiresAt;
};

// Routes are registered through `shared_from_this()`, so the object must already be owned by a
// std::shared_ptr when `install()` runs; otherwise `shared_from_this()` throws std::bad_weak_ptr.
class PointEditRoutes : public std::enable_shared_from_this<PointEditRoutes> {
public:
    PointEditRoutes(FakeBackend &backend, DemoWorld &world)
        : m_backend(backend)
        , m_world(world)
    {
    }

    void install()
    {
        // The Town Hall Square point gave up a name a while ago, so its editor shows the reserved list.
        m_reservations[203].push_back(
            Reservation { QStringLiteral("townhall"), QDateTime::currentDateTimeUtc().addDays(21) });

        on("GET", QStringLiteral("/points/check-permissions"),
            [this](const RecordedRequest &r, const auto &, qint64 user) { return checkPermissions(r, user); });
        on("POST", QStringLiteral("/points"),
            [this](const RecordedRequest &r, const auto &, qint64 user) { return create(r, user); });
        on("PUT", QStringLiteral("/points/(\\d+)"), [this](const RecordedRequest &r, const auto &m, qint64 user) {
            return update(r, m.captured(1).toLongLong(), user);
        });
        on("DELETE", QStringLiteral("/points/(\\d+)"), [this](const RecordedRequest &, const auto &m, qint64 user) {
            return remove(m.captured(1).toLongLong(), user);
        });
        on("GET", QStringLiteral("/points/(\\d+)/base-cost"),
            [this](const RecordedRequest &, const auto &m, qint64) { return baseCost(m.captured(1).toLongLong()); });
        on("GET", QStringLiteral("/points/(\\d+)/username-history"),
            [this](const RecordedRequest &, const auto &m, qint64) { return history(m.captured(1).toLongLong()); });
        on("PUT", QStringLiteral("/points/(\\d+)/username"),
            [this](const RecordedRequest &r, const auto &m, qint64 user) {
                return changeUsername(r, m.captured(1).toLongLong(), user, false);
            });
        on("POST", QStringLiteral("/points/(\\d+)/username/restore"),
            [this](const RecordedRequest &r, const auto &m, qint64 user) {
                return changeUsername(r, m.captured(1).toLongLong(), user, true);
            });
    }

private:
    using Handler = std::function<Reply(const RecordedRequest &, const QRegularExpressionMatch &, qint64)>;

    void on(const QByteArray &method, const QString &pattern, Handler handler)
    {
        onSignedIn(m_backend, shared_from_this(), method, pattern, std::move(handler));
    }

    // The square at a position and its chat, when the position lies on one.
    std::pair<DemoChat *, DemoSquare *> squareAt(double latitude, double longitude)
    {
        // Converts each coordinate to its cell before asking the world. `refusal()` treats a null
        // chat or square as outside the territory.
        return m_world.squareAt(DemoSquare::cellOf(latitude), DemoSquare::cellOf(longitude));
    }

    // The refusal for a point at this place in this chat, or none.
    std::optional<const char *> refusal(DemoChat *chat, DemoSquare *square, qint64 chatId, qint64 user)
    {
        // The checks run in order and the first failure wins. A square of one chat combined with
        // another chat's chat_id counts as outside the territory. A member placing a point in chat
        // 17 still gets the reputation refusal, because it is checked before membership.
        if (!chat || !square || chat->id != chatId)
            return "This location is outside the chat's territory";
        if (!chat->allowPoints || chat->isDirect())
            return "Point creation is not allowed in this chat";
        if (chat->id == lowReputationChat)
            return "Your reputation is too low to create points here";
        if (!chat->member(user))
            return "You need permission to create points in this chat";
        return std::nullopt;
    }

    Reply checkPermissions(const RecordedRequest &request, qint64 user)
    {
        const auto lat = queryNumber(request, "lat");
        const auto lng = queryNumber(request, "lng");
        const auto chatId = queryNumber(request, "chat_id");
        if (!lat || !lng || !chatId)
            return refuse(400, "lat, lng and chat_id are required");
        auto [chat, square] = squareAt(*lat, *lng);
        if (const auto why = refusal(chat, square, qint64(*chatId), user))
            return ok({ { "allowed", false }, { "reason", *why } });
        // `refusal()` has passed, so square and chat are non-null here. base_cost repeats the
        // square's level.
        return ok({ { "allowed", true }, { "square_level", square->level }, { "base_cost", square->level },
            { "chat_commission", chat->pointCreationFee } });
    }

    Reply create(const RecordedRequest &request, qint64 user)
    {
        const json &body = request.body;
        // Latitude and longitude must be JSON numbers; strings are refused.
        if (!body.is_object() || !body.contains("latitude") || !body["latitude"].is_number()
            || !body.contains("longitude") || !body["longitude"].is_number())
            return refuse(400, "latitude and longitude are required");
        const QString name = text(body, "name").trimmed();
        if (name.isEmpty())
            return refuse(400, "A point needs a name");
        // chat_id is read only as a JSON string. A numeric chat_id reads as empty and becomes 0,
        // which the territory check then compares with the square's chat.
        const qint64 chatId = text(body, "chat_id").toLongLong();
        auto [chat, square] = squareAt(body["latitude"].get<double>(), body["longitude"].get<double>());
        if (const auto why = refusal(chat, square, chatId, user))
            return refuse(403, *why);
        // The "verify" test (any case) comes after the place checks, so a refused place reports
        // its own reason first.
        if (name.compare(QLatin1String("verify"), Qt::CaseInsensitive) == 0)
            return refuse(403, "email_not_verified");
        // Each of phone and website adds 1, and each tag adds 1. Example: level 3, fee 2, both
        // contacts and 2 tags give 3 + 2 + 2 + 2 = 9.
        const qint64 contacts = (text(body, "phone").isEmpty() ? 0 : 1) + (text(body, "website").isEmpty() ? 0 : 1);
        const qint64 tags = body.contains("tags") && body["tags"].is_array() ? qint64(body["tags"].size()) : 0;
        const qint64 cost = square->level + chat->pointCreationFee + contacts + tags;
        // Only the demo user is charged; a point for any other user is created with no wallet
        // change. A failed charge returns 402 before anything is stored.
        if (user == m_world.demoUserId()
            && !m_world.charge(cost, "purchase", QStringLiteral("Point: ") + name, chat->id))
            return refuse(402, "Insufficient funds");

        // New ids start at 300 and otherwise go one past the largest existing id. With existing
        // ids 201–203 the first new point gets 300, and the next gets 301.
        qint64 id = 300;
        for (const DemoPoint &p : m_world.points())
            id = std::max(id, p.fields["id"].get<qint64>() + 1);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Phone, website and working_hours that are empty or not strings are stored as null rather
        // than "".
        const auto optional = [&](const char *key) { return text(body, key).isEmpty() ? json() : body[key]; };
        DemoPoint point;
        // monthly_cost and renewal_cost both hold the charged total. The username starts null and
        // is set only through the username route.
        point.fields = { { "id", id }, { "name", name.toStdString() },
            { "description", body.value("description", json("")) }, { "category", "custom" }, { "image_url", json() },
            { "latitude", body["latitude"] }, { "longitude", body["longitude"] }, { "chat_id", chat->id },
            { "owner_id", user }, { "username", json() }, { "rating", 0.0 }, { "checkin_count", 0 },
            { "contacts", json::array() }, { "created_at", isoUtc(now) }, { "expires_at", isoUtc(now.addDays(30)) },
            { "emoji", body.value("emoji", json("\U0001F4CD")) }, { "color", body.value("color", json("#ff5722")) },
            { "phone", optional("phone") }, { "website", optional("website") },
            { "working_hours", optional("working_hours") }, { "auto_renew", body.value("auto_renew", false) },
            { "monthly_cost", cost }, { "renewal_cost", cost }, { "days_until_deletion", json() },
            { "placed_at", isoUtc(now) }, { "status", "active" }, { "tags", body.value("tags", json::array()) } };
        m_world.points().append(point);
        // `constLast()` is the point just appended, rendered for the creating user.
        return ok(m_world.pointJson(m_world.points().constLast(), user));
    }

    // On failure this fills refusalReply with 404 (no such point) or 403 (not the owner) and
    // returns null; callers return that reply unchanged.
    DemoPoint *ownPoint(qint64 id, qint64 user, Reply &refusalReply)
    {
        DemoPoint *point = m_world.pointById(id);
        if (!point) {
            refusalReply = refuse(404, "Point not found");
            return nullptr;
        }
        if (point->fields["owner_id"].get<qint64>() != user) {
            refusalReply = refuse(403, "Only the owner can change this point");
            return nullptr;
        }
        return point;
    }

    Reply update(const RecordedRequest &request, qint64 id, qint64 user)
    {
        Reply refused;
        DemoPoint *point = ownPoint(id, user, refused);
        if (!point)
            return refused;
        const json &body = request.body;
        // All validation happens before any field is written, so a refused update leaves the point
        // untouched.
        if (!body.is_object())
            return refuse(400, "A JSON object is required");
        if (body.contains("name") && text(body, "name").trimmed().isEmpty())
            return refuse(400, "A point needs a name");
        // An absent name reads as empty, so only an explicit "verify" in any case is refused.
        if (text(body, "name").compare(QLatin1String("verify"), Qt::CaseInsensitive) == 0)
            return refuse(403, "email_not_verified");
        // These keys are copied exactly as sent, with no type check. Keys missing from the body
        // keep their current values.
        for (const char *key : { "name", "description", "emoji", "color", "auto_renew", "tags" }) {
            if (body.contains(key))
                point->fields[key] = body[key];
        }
        // Sending one of these contact fields as empty or non-string clears it to null.
        for (const char *key : { "working_hours", "phone", "website" }) {
            if (body.contains(key))
                point->fields[key] = text(body, key).isEmpty() ? json() : body[key];
        }
        return ok(m_world.pointJson(*point, user));
    }

    Reply remove(qint64 id, qint64 user)
    {
        Reply refused;
        if (!ownPoint(id, user, refused))
            return refused;
        QList<DemoPoint> &points = m_world.points();
        // Removes the first point with the id; `ownPoint()` has already confirmed that one exists.
        for (qsizetype i = 0; i < points.size(); ++i) {
            if (points[i].fields["id"].get<qint64>() == id) {
                points.removeAt(i);
                break;
            }
        }
        return Reply::json(200, { { "message", "Point deleted" } });
    }

    Reply baseCost(qint64 id)
    {
        DemoPoint *point = m_world.pointById(id);
        if (!point)
            return refuse(404, "Point not found");
        auto [chat, square]
            = squareAt(point->fields["latitude"].get<double>(), point->fields["longitude"].get<double>());
        DemoChat *owner = m_world.chatById(point->fields["chat_id"].get<qint64>());
        // The square is looked up from the point's stored coordinates. A point on no square falls
        // back to base cost 1, and a missing owning chat gives commission 0.
        return ok({ { "base_cost", square ? square->level : 1 },
            { "chat_commission", owner ? owner->pointCreationFee : 0 } });
    }

    Reply history(qint64 id)
    {
        if (!m_world.pointById(id))
            return refuse(404, "Point not found");
        json list = json::array();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // `operator[]` creates an empty list for a point with no reservations. Expired
        // reservations remain stored but are not listed.
        for (const Reservation &r : m_reservations[id]) {
            if (r.expiresAt > now)
                list.push_back({ { "username", r.username.toStdString() }, { "expires_at", isoUtc(r.expiresAt) } });
        }
        return ok(list);
    }

    // Checks other points' current usernames and other points' reservations, without regard to
    // case. The given point's own name and reservations don't count, so a point may take back a
    // name it gave up.
    bool usernameInUse(const QString &name, qint64 exceptPoint)
    {
        for (const DemoPoint &p : m_world.points()) {
            const json &u = p.fields["username"];
            if (p.fields["id"].get<qint64>() != exceptPoint && u.is_string()
                && QString::fromStdString(u.get<std::string>()).compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
        for (const auto &[pointId, list] : m_reservations) {
            if (pointId == exceptPoint)
                continue;
            for (const Reservation &r : list) {
                if (r.username.compare(name, Qt::CaseInsensitive) == 0)
                    return true;
            }
        }
        return false;
    }

    Reply changeUsername(const RecordedRequest &request, qint64 id, qint64 user, bool restore)
    {
        Reply refused;
        DemoPoint *point = ownPoint(id, user, refused);
        if (!point)
            return refused;
        const QString name = text(request.body, "username").trimmed();
        // The pattern is anchored, so the whole trimmed name must be 3–30 of these characters.
        static const QRegularExpression valid(
            QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_]{3,30}")));
        if (!valid.match(name).hasMatch())
            return refuse(400, "Username may only contain letters, digits and underscores (3-30 characters)");
        QList<Reservation> &reserved = m_reservations[id];
        if (restore) {
            // Restore needs an exact, case-sensitive match in this point's reservations. It skips
            // the in-use check because the reservation already holds the name for this point.
            const auto it = std::find_if(
                reserved.begin(), reserved.end(), [&](const Reservation &r) { return r.username == name; });
            if (it == reserved.end())
                return refuse(404, "This username is not reserved for the point");
            reserved.erase(it);
        } else if (usernameInUse(name, id)) {
            return refuse(409, "This username is already taken");
        }
        const json &old = point->fields["username"];
        // On either path a non-empty current name becomes a fresh 30-day reservation. Swap
        // example: a point named "alpha" restoring "beta" goes from reserved [beta] to reserved
        // [alpha], with username beta.
        if (old.is_string() && !old.get<std::string>().empty())
            reserved.push_back(Reservation { QString::fromStdString(old.get<std::string>()),
                QDateTime::currentDateTimeUtc().addDays(usernameReservationDays) });
        point->fields["username"] = name.toStdString();
        return ok(m_world.pointJson(*point, user));
    }

    FakeBackend &m_backend;
    DemoWorld &m_world;
    // Reserved names keyed by point id. They live only in this object and are not part of the
    // world.
    std::map<qint64, QList<Reservation>> m_reservations;
};

} // namespace

void installPointEditDemo(FakeBackend &backend, DemoWorld &world)
{
    // Creates the shared instance that `install()` needs for `shared_from_this()`.
    std::make_shared<PointEditRoutes>(backend, world)->install();
}

} // namespace moxil::devserver
