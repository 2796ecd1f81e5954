// The dev server's wallet (balance and a month's transactions), notifications (read, mark, delete) and the
// block list.

#include "demo_route_set.h"
#include "demo_world.h"

namespace moxil::devserver {

namespace {

// Serves the demo wallet, notification and block-list routes out of the shared DemoWorld. Each
// handler gets the recorded request, the path match and the caller's user id. The reads filter by
// that id, so only the demo account sees a balance or notifications. The notification writes
// change the world's single list whoever calls, so later reads show their effect.
class WalletRoutes : public DemoRouteSet {
public:
    using DemoRouteSet::DemoRouteSet;

    void installAccount()
    {
        on("GET", QStringLiteral("/wallet"), [this](const RecordedRequest &, const auto &, qint64 userId) {
            // Only the demo account has a wallet, so any other caller gets a balance of 0;
            // updated_at is the moment of the request.
            const qint64 balance = userId == m_world.demoUserId() ? m_world.balance() : 0;
            return ok({ { "user_id", userId }, { "balance", balance },
                { "updated_at", isoUtc(QDateTime::currentDateTimeUtc()) } });
        });

        on("GET", QStringLiteral("/wallet/transactions"),
            [this](const RecordedRequest &request, const auto &, qint64 userId) {
                bool yearOk = false;
                bool monthOk = false;
                // The flags stay false when a value does not parse as an integer, which also
                // covers an absent parameter.
                const int year = queryValue(request, "year").toInt(&yearOk);
                const int month = queryValue(request, "month").toInt(&monthOk);
                // A month of 0 or 13 is refused. The year has no range check, so any parsed year
                // is accepted and may simply match nothing.
                if (!yearOk || !monthOk || month < 1 || month > 12)
                    return badRequest("year and month are required");
                json list = json::array();
                for (const json &transaction : m_world.transactions()) {
                    // Each stored timestamp is parsed back from its ISO form with milliseconds,
                    // the form isoUtc writes; a transaction is kept only when user, year and month
                    // all match.
                    const QDateTime at = QDateTime::fromString(
                        QString::fromStdString(transaction["timestamp"].get<std::string>()), Qt::ISODateWithMs);
                    if (transaction["user_id"].get<qint64>() == userId && at.date().year() == year
                        && at.date().month() == month)
                        list.push_back(transaction);
                }
                // Matches keep the world's order, and charge prepends, so newer bookings come
                // first.
                return ok(list);
            });

        on("GET", QStringLiteral("/notifications"), [this](const RecordedRequest &, const auto &, qint64 userId) {
            json list = json::array();
            // Notifications belong to the demo user only; anyone else gets an empty array, not an
            // error.
            if (userId == m_world.demoUserId()) {
                for (const json &notification : m_world.notifications())
                    list.push_back(notification);
            }
            return ok(list);
        });
        on("GET", QStringLiteral("/notifications/unread-count"),
            [this](const RecordedRequest &, const auto &, qint64 userId) {
                qint64 count = 0;
                if (userId == m_world.demoUserId()) {
                    for (const json &notification : m_world.notifications())
                        count += notification["is_read"].get<bool>() ? 0 : 1;
                }
                return ok({ { "count", count } });
            });
        on("PUT", QStringLiteral("/notifications/(\\d+)/read"),
            [this](const RecordedRequest &, const auto &match, qint64) {
                const qint64 id = match.captured(1).toLongLong();
                // The loop binds by reference, so the flag is written into the world's list; the
                // first notification with the id is marked and the search stops.
                for (json &notification : m_world.notifications()) {
                    if (notification["id"].get<qint64>() == id) {
                        notification["is_read"] = true;
                        return done();
                    }
                }
                return notFound("Notification not found");
            });
        // Marks every stored notification read, whoever the caller is.
        on("PUT", QStringLiteral("/notifications/read"), [this](const RecordedRequest &, const auto &, qint64) {
            for (json &notification : m_world.notifications())
                notification["is_read"] = true;
            return done();
        });
        on("DELETE", QStringLiteral("/notifications/(\\d+)"),
            [this](const RecordedRequest &, const auto &match, qint64) {
                const qint64 id = match.captured(1).toLongLong();
                // removeIf returns how many entries it dropped; zero means no notification had the
                // id, which gives the 404.
                const auto removed = m_world.notifications().removeIf(
                    [id](const json &notification) { return notification["id"].get<qint64>() == id; });
                return removed ? done() : notFound("Notification not found");
            });
        on("DELETE", QStringLiteral("/notifications"), [this](const RecordedRequest &, const auto &, qint64) {
            // Empties the one shared list, so later reads return an empty array and a count of 0.
            m_world.notifications().clear();
            return done();
        });

        // The block list is always empty and needs no world state, so the handler captures
        // nothing.
        on("GET", QStringLiteral("/users/me/blocks"),
            [](const RecordedRequest &, const auto &, qint64) { return ok(json::array()); });
    }
};

} // namespace

void installWalletRoutes(FakeBackend &backend, DemoWorld &world)
{
    // The route set is built under shared ownership and its routes are installed at once.
    std::make_shared<WalletRoutes>(backend, world)->installAccount();
}

} // namespace moxil::devserver
