#pragma once

// The tiles of one tile source, shared by every map view showing that source: one network manager with a
// disk cache, decoding off the UI thread, a memory cache of decoded tiles, and the bookkeeping of which
// tiles some view still wants. A request nobody wants any more is aborted; a failed tile is tried again
// after a back-off that doubles up to a cap, for as long as some view wants it.
//
// Views tell the store the tiles they want (nearest first) and listen to tileReady / tileFailed.

#include "map/geo.h"
#include "map/tile_source.h"

#include <QCache>
#include <QDeadlineTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>

#include <chrono>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace moxil::map {

class TileStore : public QObject {
    Q_OBJECT

public:
    // The shared store of a source (created on first use, dropped when its last user lets go), caching on
    // disk under cacheFolder().
    static std::shared_ptr<TileStore> forSource(const TileSource &source);
    // The folder of the disk cache for stores created from now on; an empty path restores the default
    // (the per-user cache location + "/tiles"). Tests give each test its own folder.
    static void setCacheFolder(const QString &folder);
    static QString cacheFolder();

    TileStore(const TileSource &source, const QString &cacheFolder, QObject *parent = nullptr);
    ~TileStore() override;

    const TileSource &source() const { return m_source; }
    QString diskCacheFolder() const { return m_folder; }

    // Replaces the tiles `client` wants, nearest first. Missing tiles are requested; requests of tiles no
    // client wants any more are aborted.
    void setWanted(const QObject *client, const QList<TileId> &tiles);
    void releaseClient(const QObject *client);

    // A decoded tile from memory, null when not there.
    QImage cached(const TileId &tile) const;
    // True while the last attempt of a tile failed and it has not loaded since (a retry may be waiting).
    bool hasFailed(const TileId &tile) const { return m_failures.contains(tile); }
    bool isLoading(const TileId &tile) const { return m_pending.contains(tile) || m_decoding.contains(tile); }
    int pendingRequests() const { return int(m_pending.size()); }

    // The first back-off after a failure, doubled after each further failure up to `cap`.
    void setRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds cap);

signals:
    void tileReady(const moxil::map::TileId &tile, const QImage &image);
    void tileFailed(const moxil::map::TileId &tile);

private:
    struct Failure {
        int attempts = 0;
        QDeadlineTimer nextTry;
    };

    bool isWanted(const TileId &tile) const;
    void request(const TileId &tile);
    void requestIfDue(const TileId &tile);
    void finished(const TileId &tile, QNetworkReply *reply, bool fromCacheOnly);
    void decoded(const TileId &tile, const QImage &image);
    void fail(const TileId &tile, const QString &why);
    void abortUnwanted();

    TileSource m_source;
    QString m_folder;
    QNetworkAccessManager *m_network = nullptr;
    QCache<TileId, QImage> m_memory;
    QHash<const QObject *, QList<TileId>> m_wanted;
    QSet<TileId> m_wantedUnion;
    QHash<TileId, QNetworkReply *> m_pending;
    QSet<TileId> m_decoding;
    QHash<TileId, Failure> m_failures;
    std::chrono::milliseconds m_firstDelay { 2000 };
    std::chrono::milliseconds m_maxDelay { 120000 };
};

} // namespace moxil::map
