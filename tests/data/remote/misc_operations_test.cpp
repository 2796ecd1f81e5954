// The map, wallet, notification, routing and sync operations against the fake backend: what goes over the
// wire and how each reply is read.

#include "operations_test_support.h"

using namespace moxil;
using namespace moxil::test;
using nlohmann::json;

namespace {

class MiscOperationsTest : public OperationsTest {};

const GeoPoint northeast{55.8, 37.7};
const GeoPoint southwest{55.0, 37.0};

// Every bounds call must send this query: southwest before northeast, latitude before longitude,
// each number as decimal text such as "55.0". The calls themselves pass the northeast corner
// first.
const QList<QPair<QString, QString>> rectangle = {
    {"sw_lat", "55.0"}, {"sw_lng", "37.0"}, {"ne_lat", "55.8"}, {"ne_lng", "37.7"}};

} // namespace

// Transactions are called with month then year, (3, 2031), but the query lists year first. The
// sync cursor 03:04:05.5 goes out as 03:04:05.500Z, and the top-up body carries the coin count as
// a number.
TEST_F(MiscOperationsTest, WireForms)
{
    runWireTable({
        {"chats in bounds", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getChatsInBounds(northeast, southwest); },
         {"GET", "/maps/chats", rectangle}},
        {"points in bounds", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getPointsInBounds(northeast, southwest); },
         {"GET", "/maps/points", rectangle}},
        {"squares in bounds", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getSquaresInBounds(northeast, southwest); },
         {"GET", "/maps/squares", rectangle}},
        {"wallet", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getUserWallet(); }, {"GET", "/wallet"}, walletJson()},
        {"transactions of March", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getTransactions(3, 2031); },
         {"GET", "/wallet/transactions", {{"year", "2031"}, {"month", "3"}}}},
        {"top-up", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.initRobokassaPayment(100); },
         {"POST", "/wallet/robokassa/init", {}, ordered({{"coins", 100}})},
         {{"data", {{"payment_url", "https://pay.example/p?id=1"}}}}},
        {"notifications", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getNotifications(); },
         {"GET", "/notifications"}},
        {"unread count", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.getNotificationUnreadCount(); },
         {"GET", "/notifications/unread-count"}, {{"data", {{"count", 1}}}}},
        {"mark one read", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.markNotificationRead(17); },
         {"PUT", "/notifications/17/read"}},
        {"mark all read", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.markAllNotificationsRead(); },
         {"PUT", "/notifications/read"}},
        {"delete one", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.deleteNotification(17); },
         {"DELETE", "/notifications/17"}},
        {"delete all", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.deleteAllNotifications(); },
         {"DELETE", "/notifications"}},
        {"resolve", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.resolveUsername("bakery"); },
         {"GET", "/routing/resolve/bakery"}, {{"data", {{"entity_type", "point"}}}}},
        {"sync", [](ApiDataSource &a) -> QCoro::Task<void> { co_await a.syncSince(*DateTime::parseIso("2030-01-02T03:04:05.5Z")); },
         {"GET", "/sync", {{"since", "2030-01-02T03:04:05.500Z"}}}},
    });
}

// The cursor goes through toUtc before it is formatted. Its 1'900'000'000'000'250 microseconds end
// in 250, which is below a millisecond. So the fraction goes out with six digits as .000250Z,
// where the half second in WireForms went out as .500Z.
TEST_F(MiscOperationsTest, SyncCursorGoesOutInUtc)
{
    const DateTime local = DateTime::fromMicros(1'900'000'000'000'250, false);
    // A body with no "data" key is returned as it is. With "data", as in
    // ResolveAndSyncPassObjectsOn, only the inner object comes back.
    backend->reply("GET", QStringLiteral("/sync"), 200, {{"sync_at", "x"}});
    EXPECT_EQ(wait(api->syncSince(local)), json({{"sync_at", "x"}})); // passed on unread
    const QString since = backend->lastRequest().query.queryItemValue(QStringLiteral("since"), QUrl::FullyDecoded);
    EXPECT_EQ(since, local.toUtc().toIsoString());
    EXPECT_TRUE(since.endsWith(QStringLiteral(".000250Z"))) << since.toStdString();
}

// Chats and squares read the same replies differently. Null or missing data gives an empty list
// for both. An empty body gives an empty list of chats but a FormatError for squares. Data as an
// object, or a list with a non-object element, fails both.
TEST_F(MiscOperationsTest, MapReplies)
{
    struct Case {
        Reply reply;
        std::optional<int> count; // list-when-present: chats and points
        std::optional<int> squares; // list-or-empty
    };
    const Case cases[] = {
        {Reply::json(200, {{"data", json::array({chatJson(1)})}}), 1, 1},
        {Reply::json(200, {{"data", nullptr}}), 0, 0},
        {Reply::json(200, json::object()), 0, 0},
        {Reply::empty(200), 0, std::nullopt},
        {Reply::json(200, {{"data", {{"id", 1}}}}), std::nullopt, std::nullopt},
        {Reply::json(200, {{"data", json::array({chatJson(1), 2})}}), std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply.body.toStdString());
        // The same reply is set on both paths, so each case checks the two parsers side by side.
        backend->reply("GET", QStringLiteral("/maps/chats"), c.reply);
        backend->reply("GET", QStringLiteral("/maps/squares"), c.reply);
        if (c.count)
            EXPECT_EQ(wait(api->getChatsInBounds(northeast, southwest)).size(), *c.count);
        else
            failureOf<FormatError>(api->getChatsInBounds(northeast, southwest));
        // The count is cast to std::size_t to match the type of that result's size().
        if (c.squares)
            EXPECT_EQ(wait(api->getSquaresInBounds(northeast, southwest)).size(), std::size_t(*c.squares));
        else
            failureOf<FormatError>(api->getSquaresInBounds(northeast, southwest));
    }
    backend->reply("GET", QStringLiteral("/maps/points"), 200, {{"data", {pointJson(2)}}});
    EXPECT_EQ(wait(api->getPointsInBounds(northeast, southwest)).at(0).id, 2);
}

// The wallet is read from an object in data, and a string there fails. Transactions keep their
// order, null data gives an empty list, and a list holding a nested array fails.
TEST_F(MiscOperationsTest, WalletReplies)
{
    backend->reply("GET", QStringLiteral("/wallet"), 200, {{"data", walletJson()}});
    EXPECT_EQ(wait(api->getUserWallet()).balance, 42);
    backend->reply("GET", QStringLiteral("/wallet"), 200, {{"data", "42"}});
    failureOf<FormatError>(api->getUserWallet());

    backend->reply("GET", QStringLiteral("/wallet/transactions"), 200, {{"data", {transactionJson(1), transactionJson(2)}}});
    EXPECT_EQ(wait(api->getTransactions(3, 2031)).at(1).id, 2);
    backend->reply("GET", QStringLiteral("/wallet/transactions"), 200, {{"data", nullptr}});
    EXPECT_TRUE(wait(api->getTransactions(3, 2031)).isEmpty());
    backend->reply("GET", QStringLiteral("/wallet/transactions"), 200, {{"data", {transactionJson(1), json::array()}}});
    failureOf<FormatError>(api->getTransactions(3, 2031));
}

// The payment page is opened in the browser, so only an http(s) address is handed on.
TEST_F(MiscOperationsTest, TopUpHandsOnOnlyWebAddresses)
{
    // Accepted addresses come back exactly as sent. The upper-case HTTPS one passes and is not
    // rewritten.
    for (const char *good : {"https://auth.robokassa.ru/Merchant/Index.aspx?inv=1&sig=x", "http://pay.example/p",
                             "HTTPS://PAY.EXAMPLE/"}) {
        backend->reply("POST", QStringLiteral("/wallet/robokassa/init"), 200, {{"data", {{"payment_url", good}}}});
        EXPECT_EQ(wait(api->initRobokassaPayment(10)), QString::fromLatin1(good));
    }
    // These are rejected: any scheme but http or https, https with an empty host, an address with
    // no scheme, an empty string and a number.
    for (const json &bad : {json("file:///etc/passwd"), json("javascript:alert(1)"), json("ftp://pay.example/"),
                            json("https:///nohost"), json("pay.example/p"), json(""), json(5)}) {
        backend->reply("POST", QStringLiteral("/wallet/robokassa/init"), 200, {{"data", {{"payment_url", bad}}}});
        failureOf<FormatError>(api->initRobokassaPayment(10));
    }
    // payment_url is looked for only inside data. A reply with it at the top level, or with data
    // lacking it, fails.
    for (const json &reply : {json({{"payment_url", "https://pay.example/"}}), json({{"data", json::object()}})}) {
        backend->reply("POST", QStringLiteral("/wallet/robokassa/init"), 200, reply);
        failureOf<FormatError>(api->initRobokassaPayment(10));
    }
}

// A missing or null count reads as 0, and 3.0 reads as the integer 3. A count outside data, or one
// sent as a string, fails.
TEST_F(MiscOperationsTest, NotificationReplies)
{
    const std::pair<json, std::optional<qint64>> counts[] = {
        {{{"data", json::object()}}, 0}, {{{"data", {{"count", 3.0}}}}, 3}, {{{"data", {{"count", nullptr}}}}, 0},
        {{{"data", {{"count", 12}}}}, 12}, {{{"count", 3}}, std::nullopt}, {{{"data", {{"count", "3"}}}}, std::nullopt},
    };
    for (const auto &[reply, count] : counts) {
        backend->reply("GET", QStringLiteral("/notifications/unread-count"), 200, reply);
        if (count)
            EXPECT_EQ(wait(api->getNotificationUnreadCount()), *count) << reply.dump();
        else
            failureOf<FormatError>(api->getNotificationUnreadCount());
    }

    // with() gives the second notification the type "new_kind", which must map to
    // NotificationType::unknown rather than fail the list.
    backend->reply("GET", QStringLiteral("/notifications"), 200, {{"data", {notificationJson(1), with(notificationJson(2), "type", "new_kind")}}});
    const QList<AppNotification> list = wait(api->getNotifications());
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0).type, NotificationType::squareAttack);
    EXPECT_EQ(list.at(1).type, NotificationType::unknown);
    // A non-object element, unlike an unknown type, fails the whole list.
    backend->reply("GET", QStringLiteral("/notifications"), 200, {{"data", {notificationJson(1), "2"}}});
    failureOf<FormatError>(api->getNotifications());

    backend->reply("PUT", QStringLiteral("/notifications/17/read"), 404, {{"error", "Not found"}});
    EXPECT_EQ(failureOf<HttpError>(api->markNotificationRead(17)).statusCode(), 404);
}

TEST_F(MiscOperationsTest, ResolveAndSyncPassObjectsOn)
{
    const json user = {{"entity_type", "user"}, {"id", 3}};
    // The name is percent-encoded as one path segment, so "@ann/x" goes out as %40ann%2Fx. An
    // object reply comes back whole, even without "data".
    backend->reply("GET", QStringLiteral("/routing/resolve/%40ann%2Fx"), 200, user);
    EXPECT_EQ(wait(api->resolveUsername(QStringLiteral("@ann/x"))), user);
    // An array is not an object, so this reply fails.
    backend->reply("GET", QStringLiteral("/routing/resolve/ann"), 200, json::array());
    failureOf<FormatError>(api->resolveUsername(QStringLiteral("ann")));

    const json changes = {{"chats", json::array()}, {"sync_at", "2030-01-01T00:00:00Z"}};
    // When "data" is present, only its object comes back; compare the bare body in
    // SyncCursorGoesOutInUtc.
    backend->reply("GET", QStringLiteral("/sync"), 200, {{"data", changes}});
    EXPECT_EQ(wait(api->syncSince(DateTime::now())), changes);
}
