#pragma once

// The folder of map snapshot images, "map_cache" under the temporary folder. Snapshots are only a speed-up,
// so the clean-up never fails outward.

#include <QCoroTask>
#include <QDateTime>
#include <QString>

namespace moxil {

class MapImageCache {
public:
    static QString directory();
    // Deletes every file (not folder) in the folder last modified more than 48 hours before `now`, creating
    // the folder when it is missing. Runs off the UI thread; ends silently on any failure.
    static QCoro::Task<void> cleanup();
    static void cleanupNow(const QDateTime &now);
};

} // namespace moxil
