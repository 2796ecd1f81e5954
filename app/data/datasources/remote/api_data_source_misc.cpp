// The map rectangle queries, the wallet with its top-up, notifications, name resolution and the incremental
// synchronisation.

#include "data/datasources/remote/api_data_source.h"

#include "core/utils/json_read.h"
#include "data/datasources/remote/operation_support.h"

#include <QUrl>

namespace moxil {

using namespace apisupport;
using Json = ApiDataSource::Json;
using Body = ApiDataSource::Body;

namespace {

// Sends the map, wallet, notification, routing and sync requests and turns their replies into
// model lists, a wallet, a count, a page address or raw JSON. The three map queries share one
// bounding-box query built by rectangle, and notification paths come from notificationPath. The
// payment call is the only one that checks the reply's content beyond its shape: it refuses any
// page address that is not an http or https URL with a host. No state is kept between calls.
ApiDataSource::Query rectangle(const GeoPoint &northeast, const GeoPoint &southwest)
{
    return {{QStringLiteral("sw_lat"), ApiDataSource::queryNumber(southwest.latitude)},
            {QStringLiteral("sw_lng"), ApiDataSource::queryNumber(southwest.longitude)},
            {QStringLiteral("ne_lat"), ApiDataSource::queryNumber(northeast.latitude)},
            {QStringLiteral("ne_lng"), ApiDataSource::queryNumber(northeast.longitude)}};
}

QString notificationPath(qint64 id, const QString &suffix = {})
{
    return QStringLiteral("/notifications/") + ApiDataSource::segment(id) + suffix;
}

} // namespace

// ---- Map ----

QCoro::Task<QList<Chat>> ApiDataSource::getChatsInBounds(GeoPoint northeast, GeoPoint southwest)
{
    // Northeast (55.8, 37.7) and southwest (55.7, 37.5) send sw_lat=55.7, sw_lng=37.5,
    // ne_lat=55.8, ne_lng=37.7; the southwest corner goes first although it is the second
    // parameter.
    const HttpResponse response = co_await request("GET", QStringLiteral("/maps/chats"), rectangle(northeast, southwest));
    co_return replyform::entities<Chat>(replyform::listWhenPresent(response.body));
}

QCoro::Task<QList<Point>> ApiDataSource::getPointsInBounds(GeoPoint northeast, GeoPoint southwest)
{
    const HttpResponse response = co_await request("GET", QStringLiteral("/maps/points"), rectangle(northeast, southwest));
    co_return replyform::entities<Point>(replyform::listWhenPresent(response.body));
}

QCoro::Task<Json> ApiDataSource::getSquaresInBounds(GeoPoint northeast, GeoPoint southwest)
{
    const HttpResponse response =
        co_await request("GET", QStringLiteral("/maps/squares"), rectangle(northeast, southwest));
    co_return replyform::listOrEmpty(response.body);
}

// ---- Wallet ----

QCoro::Task<Wallet> ApiDataSource::getUserWallet()
{
    const HttpResponse response = co_await request("GET", QStringLiteral("/wallet"));
    co_return Wallet::fromJson(replyform::payloadOrBody(response.body));
}

QCoro::Task<QList<WalletTransaction>> ApiDataSource::getTransactions(qint64 month, qint64 year)
{
    // The parameters come month first but the query sends year first: getTransactions(3, y) asks
    // for year=y and then month=3.
    const Query query = {{QStringLiteral("year"), queryNumber(year)}, {QStringLiteral("month"), queryNumber(month)}};
    const HttpResponse response = co_await request("GET", QStringLiteral("/wallet/transactions"), query);
    co_return replyform::entities<WalletTransaction>(replyform::listOrEmpty(response.body));
}

QCoro::Task<QString> ApiDataSource::initRobokassaPayment(qint64 coins)
{
    Body body = Body::object();
    body["coins"] = coins;
    // A refusal carries the backend's text ("email_not_verified", ...), which the wallet turns into its dialog.
    const HttpResponse response =
        co_await withErrorText(request("POST", QStringLiteral("/wallet/robokassa/init"), {}, std::move(body)));
    // jsonread::text reads "payment_url" from the payload; the value is checked below before it is
    // returned.
    const QString address = jsonread::text(replyform::payload(response.body), "payment_url");

    // The wallet opens this address in the browser: only a web page may get there, never a file, a script
    // or another program's scheme.
    const QUrl url(address, QUrl::StrictMode);
    // Lower-casing lets "HTTPS" or "Http" pass the comparison.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        throw FormatError(QStringLiteral("The payment page address is not an http(s) URL: %1").arg(address));
    // The address goes back exactly as received, not as QUrl would re-render it.
    co_return address;
}

// ---- Notifications ----

QCoro::Task<QList<AppNotification>> ApiDataSource::getNotifications()
{
    const HttpResponse response = co_await request("GET", QStringLiteral("/notifications"));
    co_return replyform::entities<AppNotification>(replyform::listOrEmpty(response.body));
}

QCoro::Task<qint64> ApiDataSource::getNotificationUnreadCount()
{
    const HttpResponse response = co_await request("GET", QStringLiteral("/notifications/unread-count"));
    // 0 is passed to jsonread::truncated as the default for "count".
    co_return jsonread::truncated(replyform::payload(response.body), "count", 0);
}

QCoro::Task<void> ApiDataSource::markNotificationRead(qint64 id)
{
    co_await request("PUT", notificationPath(id, QStringLiteral("/read")));
}

QCoro::Task<void> ApiDataSource::markAllNotificationsRead()
{
    co_await request("PUT", QStringLiteral("/notifications/read"));
}

QCoro::Task<void> ApiDataSource::deleteNotification(qint64 id)
{
    co_await request("DELETE", notificationPath(id));
}

QCoro::Task<void> ApiDataSource::deleteAllNotifications()
{
    co_await request("DELETE", QStringLiteral("/notifications"));
}

// ---- Routing and sync ----

QCoro::Task<Json> ApiDataSource::resolveUsername(QString name)
{
    const HttpResponse response = co_await request("GET", QStringLiteral("/routing/resolve/") + segment(name));
    co_return replyform::payloadOrBody(response.body);
}

QCoro::Task<Json> ApiDataSource::syncSince(DateTime since)
{
    // since is converted to UTC before its ISO form is sent, so the query carries the same zone
    // whatever the local one is.
    const Query query = {{QStringLiteral("since"), since.toUtc().toIsoString()}};
    const HttpResponse response = co_await request("GET", QStringLiteral("/sync"), query);
    co_return replyform::payloadOrBody(response.body);
}

} // namespace moxil
