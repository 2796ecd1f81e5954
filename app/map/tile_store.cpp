/*
 * Loads raster tiles for map views, keeps decoded ones in a memory cache and retries failures.
 * Stores are shared per source and cache folder through a registry of weak pointers. Each client
 * names the tiles it wants with setWanted; the store requests those not cached, loading or waiting
 * for a retry, and aborts requests no client wants anymore. Finished replies are decoded on a
 * worker thread and land in the memory cache with tileReady. Errors go through fail, which
 * schedules a retry with a doubling delay and emits tileFailed, while an unreachable server with a
 * copy on disk is answered from the disk cache.
 */
#include "map/tile_store.h"

#include <QDir>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <map>

Q_LOGGING_CATEGORY(lcTiles, "moxil.map.tiles", QtInfoMsg)

namespace moxil::map {

namespace {

// Cache costs are in kilobytes, matching the cost each decoded tile is inserted with.
constexpr qint64 memoryCacheKb = 96 * 1024; // about 380 decoded tiles
constexpr qint64 diskCacheBytes = 256LL * 1024 * 1024;

// Process-wide folder set by setCacheFolder; empty means the default location.
QString &folderOverride()
{
    static QString folder;
    return folder;
}

// Stores alive, by source and folder; a store lives as long as some view holds it.
std::map<QString, std::weak_ptr<TileStore>> &registry()
{
    static std::map<QString, std::weak_ptr<TileStore>> stores;
    return stores;
}

// Runs on a worker thread; an undecodable body gives a null image, which finished reports as a
// failure.
QImage decode(const QByteArray &body)
{
    QImage image;
    if (!image.loadFromData(body))
        return {};
    // The formats the raster painter draws fastest: opaque tiles need no blending.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

} // namespace

// Returns the live store for this source and folder or makes one. The key joins template, user
// agent and folder with NUL separators so different triples cannot run together into one key. The
// folder is read on each call, so setCacheFolder affects only later calls.
std::shared_ptr<TileStore> TileStore::forSource(const TileSource &source)
{
    const QString folder = cacheFolder();
    const QString key = source.urlTemplate + QChar(0) + QString::fromUtf8(source.userAgent) + QChar(0) + folder;
    auto &stores = registry();
    if (auto found = stores.find(key); found != stores.end()) {
        if (auto store = found->second.lock())
            return store;
    }
    // Dead entries are pruned only when a new store is made.
    std::erase_if(stores, [](const auto &entry) { return entry.second.expired(); });
    auto store = std::make_shared<TileStore>(source, folder);
    stores[key] = store;
    return store;
}

void TileStore::setCacheFolder(const QString &folder)
{
    folderOverride() = folder;
}

QString TileStore::cacheFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/tiles");
}

TileStore::TileStore(const TileSource &source, const QString &cacheFolder, QObject *parent)
    : QObject(parent)
    , m_source(source)
    , m_folder(cacheFolder)
    , m_network(new QNetworkAccessManager(this))
{
    m_memory.setMaxCost(memoryCacheKb);
    // Without a folder there is no disk cache, so the offline fallback in finished never applies.
    if (!cacheFolder.isEmpty()) {
        QDir().mkpath(cacheFolder);
        auto *disk = new QNetworkDiskCache(m_network);
        disk->setCacheDirectory(cacheFolder);
        disk->setMaximumCacheSize(diskCacheBytes);
        m_network->setCache(disk);
    }
}

// Pending replies are disconnected before the abort so their finished signals never reach this
// store's handlers.
TileStore::~TileStore()
{
    const auto replies = m_pending.values();
    m_pending.clear();
    for (QNetworkReply *reply : replies) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void TileStore::setRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds cap)
{
    // The first delay is at least 1 ms and the cap is never below it.
    m_firstDelay = std::max(first, std::chrono::milliseconds(1));
    m_maxDelay = std::max(cap, m_firstDelay);
}

// Replaces this client's list, or removes the client for an empty one, then rebuilds the union of
// every client's tiles and aborts requests outside it. Only this client's tiles are requested
// here.
void TileStore::setWanted(const QObject *client, const QList<TileId> &tiles)
{
    if (tiles.isEmpty())
        m_wanted.remove(client);
    else
        m_wanted.insert(client, tiles);
    m_wantedUnion.clear();
    for (const QList<TileId> &list : std::as_const(m_wanted))
        for (const TileId &tile : list)
            m_wantedUnion.insert(tile);
    abortUnwanted();
    for (const TileId &tile : tiles)
        requestIfDue(tile);
}

void TileStore::releaseClient(const QObject *client)
{
    setWanted(client, {});
}

// Memory cache only; a null image when absent.
QImage TileStore::cached(const TileId &tile) const
{
    const QImage *image = m_memory.object(tile);
    return image ? *image : QImage();
}

bool TileStore::isWanted(const TileId &tile) const
{
    return m_wantedUnion.contains(tile);
}

void TileStore::abortUnwanted()
{
    QList<QNetworkReply *> aborted;
    // Replies are removed from m_pending in this loop and aborted only afterwards.
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (m_wantedUnion.contains(it.key())) {
            ++it;
            continue;
        }
        aborted.append(it.value());
        it = m_pending.erase(it);
    }
    for (QNetworkReply *reply : aborted) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void TileStore::requestIfDue(const TileId &tile)
{
    // Skips tiles already decoded in memory or loading, and those whose failure deadline has not
    // passed.
    if (m_memory.contains(tile) || isLoading(tile))
        return;
    if (auto failure = m_failures.constFind(tile); failure != m_failures.cend() && !failure->nextTry.hasExpired())
        return; // its retry timer is running
    request(tile);
}

void TileStore::request(const TileId &tile)
{
    const QUrl url = m_source.urlFor(tile);
    // An unusable address goes through fail, so it is retried on the same schedule as a network
    // error.
    if (!url.isValid() || url.scheme().isEmpty()) {
        fail(tile, QStringLiteral("invalid tile address %1").arg(url.toString()));
        return;
    }
    QNetworkRequest request(url);
    if (!m_source.userAgent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, m_source.userAgent);
    // Lets the reply be stored in the disk cache.
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
    QNetworkReply *reply = m_network->get(request);
    m_pending.insert(tile, reply);
    connect(reply, &QNetworkReply::finished, this, [this, tile, reply] { finished(tile, reply, false); });
}

// A reply that m_pending no longer maps to this tile was replaced or aborted and is only deleted.
// Status 0 means no HTTP response; if the disk cache knows the URL, the request is repeated from
// the cache alone, flagged so a failure there goes to fail instead of looping.
void TileStore::finished(const TileId &tile, QNetworkReply *reply, bool fromCacheOnly)
{
    reply->deleteLater();
    if (m_pending.value(tile) != reply)
        return;
    m_pending.remove(tile);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
        // Offline with a stale copy on disk: better an old tile than none.
        const bool unreachable = status == 0 && !fromCacheOnly && m_network->cache()
            && m_network->cache()->metaData(reply->url()).isValid();
        if (unreachable) {
            QNetworkRequest again(reply->request());
            again.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysCache);
            QNetworkReply *cachedReply = m_network->get(again);
            m_pending.insert(tile, cachedReply);
            connect(cachedReply, &QNetworkReply::finished, this,
                [this, tile, cachedReply] { finished(tile, cachedReply, true); });
            return;
        }
        // The message carries the HTTP status when one came, otherwise the network error text.
        fail(tile,
            status ? QStringLiteral("HTTP %1 from %2").arg(status).arg(reply->url().toString())
                   : QStringLiteral("%1 (%2)").arg(reply->errorString(), reply->url().toString()));
        return;
    }
    const QByteArray body = reply->readAll();
    const QString url = reply->url().toString();
    m_decoding.insert(tile);
    // The body is decoded on a worker; the continuation runs in this object's context and either
    // fails the tile or stores it, with m_decoding marking the tile in between.
    QtConcurrent::run(decode, body).then(this, [this, tile, url](const QImage &image) {
        m_decoding.remove(tile);
        if (image.isNull()) {
            fail(tile, QStringLiteral("the body of %1 is not an image").arg(url));
            return;
        }
        decoded(tile, image);
    });
}

void TileStore::decoded(const TileId &tile, const QImage &image)
{
    // Clearing the failure record makes a later failure start again at the first delay.
    m_failures.remove(tile);
    // Cost in kilobytes, at least 1: a 256 by 256 ARGB32 tile of 262144 bytes costs 256.
    m_memory.insert(tile, new QImage(image), std::max<qint64>(1, image.sizeInBytes() / 1024));
    emit tileReady(tile, image);
}

// Counts the attempt, sets the deadline requestIfDue waits for and schedules a retry. The delay
// doubles per attempt up to the cap: with a first delay of 1 s and a cap of 5 s, attempts 1 to 4
// wait 1, 2, 4 and 5 s.
void TileStore::fail(const TileId &tile, const QString &why)
{
    Failure &failure = m_failures[tile];
    ++failure.attempts;
    auto delay = m_firstDelay;
    for (int i = 1; i < failure.attempts && delay < m_maxDelay; ++i)
        delay *= 2;
    delay = std::min(delay, m_maxDelay);
    failure.nextTry = QDeadlineTimer(delay);
    qCWarning(lcTiles).noquote() << "tile" << tile.z << tile.x << tile.y << "failed:" << why << "- retry in"
                                 << delay.count() << "ms";
    // The retry runs only if the record still shows this attempt count, so no newer failure or
    // success has come since, the tile is still wanted and it is not loading.
    QTimer::singleShot(delay, Qt::PreciseTimer, this, [this, tile, attempts = failure.attempts] {
        const auto current = m_failures.constFind(tile);
        if (current != m_failures.cend() && current->attempts == attempts && isWanted(tile) && !isLoading(tile))
            request(tile);
    });
    emit tileFailed(tile);
}

} // namespace moxil::map
