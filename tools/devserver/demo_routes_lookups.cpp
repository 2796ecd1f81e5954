// The dev server's name routing and search: a name resolved to a chat, point or user, a user by name, the
// people search and the universal search.

#include "demo_route_set.h"
#include "demo_world.h"

#include <QSet>

#include <optional>

namespace moxil::devserver {

namespace {

class LookupRoutes : public DemoRouteSet {
public:
    using DemoRouteSet::DemoRouteSet;

    // Finds a user only through chat membership. Chats are walked in the order `m_world.chats()`
    // gives them, and each member's username is compared without regard to case. The first
    // matching member wins, and a user who belongs to no chat is never found. A user whose
    // "username" is missing or not a string is skipped.
    std::optional<qint64> userIdByUsername(const QString &name)
    {
        for (const DemoChat &chat : m_world.chats()) {
            for (const DemoMember &member : chat.members) {
                const json user = m_world.userJson(member.userId);
                if (user.value("username", json()).is_string()
                    && QString::fromStdString(user["username"].get<std::string>()).compare(name, Qt::CaseInsensitive)
                        == 0)
                    return member.userId;
            }
        }
        return std::nullopt;
    }

    // Case-insensitive substring test. A missing, null or non-string field never matches, so
    // callers can pass `value(key, json())` without checking the field first.
    static bool matches(const json &value, const QString &query)
    {
        return value.is_string()
            && QString::fromStdString(value.get<std::string>()).contains(query, Qt::CaseInsensitive);
    }

    void installLookups()
    {
        // Resolves a name in a fixed order: chat, then point, then user. A name shared by a chat
        // and a user therefore always resolves to the chat. Only a chat with a non-empty username
        // can match here.
        on("GET", QStringLiteral("/routing/resolve/([^/]+)"),
            [this](const RecordedRequest &, const auto &match, qint64) {
                const QString name = decoded(match.captured(1));
                if (const DemoChat *chat = m_world.chatByKey(name); chat && !chat->username.isEmpty())
                    return ok({ { "entity_type", "chat" }, { "id", chat->id },
                        { "username", chat->username.toStdString() } });
                for (const DemoPoint &point : m_world.points()) {
                    // A point's stored username is compared without regard to case. A null
                    // username, which is what a new point has, never equals a name.
                    const json &username = point.fields["username"];
                    if (username.is_string()
                        && QString::fromStdString(username.get<std::string>()).compare(name, Qt::CaseInsensitive) == 0)
                        return ok(
                            { { "entity_type", "point" }, { "id", point.fields["id"] }, { "username", username } });
                }
                // The reply echoes the name as requested, not the stored casing: asking for "DEMO"
                // answers "DEMO" even when the stored username is "demo".
                if (const auto userId = userIdByUsername(name))
                    return ok({ { "entity_type", "user" }, { "id", *userId }, { "username", name.toStdString() } });
                return notFound("Not found");
            });

        on("GET", QStringLiteral("/routing/user/([^/]+)"), [this](const RecordedRequest &, const auto &match, qint64) {
            // Uses the same membership-based lookup as the resolver, but returns the whole user
            // object instead of the short entity form.
            const auto userId = userIdByUsername(decoded(match.captured(1)));
            return userId ? ok(m_world.userJson(*userId)) : notFound("User not found");
        });

        on("GET", QStringLiteral("/users/search"), [this](const RecordedRequest &request, const auto &, qint64) {
            // An empty or all-space query gives an empty list, not every user.
            const QString query = queryValue(request, "q").trimmed();
            json list = json::array();
            // A user who belongs to several chats is met once per chat. The set keeps that user in
            // the list once, at the place of the first match.
            QSet<qint64> seen;
            for (const DemoChat &chat : m_world.chats()) {
                for (const DemoMember &member : chat.members) {
                    const json user = m_world.userJson(member.userId);
                    if (seen.contains(member.userId) || query.isEmpty())
                        continue;
                    // A user matches when the query is a substring of either the display name or
                    // the username.
                    if (matches(user.value("name", json()), query) || matches(user.value("username", json()), query)) {
                        seen.insert(member.userId);
                        list.push_back(user);
                    }
                }
            }
            return ok(list);
        });

        // The universal search answers at the top level, without "data".
        on("GET", QStringLiteral("/search"), [this](const RecordedRequest &request, const auto &, qint64) {
            const QString query = queryValue(request, "q").trimmed();
            json chats = json::array();
            json users = json::array();
            json points = json::array();
            // A blank query still answers with all three keys, each holding an empty array.
            if (!query.isEmpty()) {
                QSet<qint64> seen;
                for (const DemoChat &chat : m_world.chats()) {
                    // Direct chats are left out of the chat results, but their members are still
                    // searched as users.
                    if (!chat.isDirect()
                        && (chat.name.contains(query, Qt::CaseInsensitive)
                            || chat.username.contains(query, Qt::CaseInsensitive)))
                        chats.push_back({ { "id", chat.id }, { "name", chat.name.toStdString() },
                            { "username", chat.username.toStdString() }, { "type", chat.type } });
                    for (const DemoMember &member : chat.members) {
                        const json user = m_world.userJson(member.userId);
                        // Users are deduplicated across chats as in /users/search. In the short
                        // entry a missing username becomes "" and a missing reputation_score
                        // becomes 0.
                        if (!seen.contains(member.userId)
                            && (matches(user.value("name", json()), query)
                                || matches(user.value("username", json()), query))) {
                            seen.insert(member.userId);
                            users.push_back({ { "id", member.userId }, { "username", user.value("username", json("")) },
                                { "reputation_score", user.value("reputation_score", 0) } });
                        }
                    }
                }
                for (const DemoPoint &point : m_world.points()) {
                    // A point matches on its name or its description. Its latitude and longitude
                    // are renamed to lat and lon in the reply.
                    if (matches(point.fields["name"], query) || matches(point.fields["description"], query))
                        points.push_back({ { "id", point.fields["id"] }, { "name", point.fields["name"] },
                            { "description", point.fields["description"] }, { "lat", point.fields["latitude"] },
                            { "lon", point.fields["longitude"] } });
                }
            }
            return Reply::json(200, { { "chats", chats }, { "users", users }, { "points", points } });
        });
    }
};

} // namespace

void installLookupRoutes(FakeBackend &backend, DemoWorld &world)
{
    // Registers the routes on a shared instance whose handlers capture `this`.
    std::make_shared<LookupRoutes>(backend, world)->installLookups();
}

} // namespace moxil::devserver
