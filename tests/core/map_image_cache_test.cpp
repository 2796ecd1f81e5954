/*
 * Tests the map snapshot cache against a cache root moved into a per-test temporary directory
 * through XDG_CACHE_HOME. They check where the folder is and that only its owner may use it, how
 * chat and message ids become file names that stay inside it, and how pictures are saved and found
 * by kind, theme and version. They also check the cleanup that ages out files. The fixture saves
 * the variable and overrides it before each test, and puts it back after, so every MapImageCache
 * call resolves inside that test's directory.
 */
#include "core/utils/map_image_cache.h"

#include "support/wait.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace moxil {
namespace {

// Writes a tiny file and backdates its modification time so the cleanup test can fake ages. An
// ASSERT here only returns from this helper, so the calling test goes on after a failed write.
void writeFile(const QString &path, const QDateTime &modified)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("png");
    file.flush(); // a write still buffered at close would stamp the file again
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

// Each test gets a cache location of its own, so no other process's snapshots are touched.
class MapImageCacheTest : public ::testing::Test {
protected:
    // The old value is kept before the override so TearDown can restore it once the test is done
    // with the temporary cache root.
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        previous = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", temp.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_CACHE_HOME", previous); }

    // QTemporaryDir deletes the directory and everything the cache wrote when the fixture is
    // destroyed, which happens after TearDown has restored the variable.
    QTemporaryDir temp;
    QByteArray previous;
};

TEST_F(MapImageCacheTest, FolderIsPrivateAndInTheUsersCache)
{
    const std::optional<QString> folder = MapImageCache::cacheDirPath();
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->startsWith(temp.path())) << folder->toStdString();
    // Besides sitting under the redirected cache root, the folder must not be the shared map_cache
    // folder under the system temp path.
    EXPECT_FALSE(folder->startsWith(QDir::tempPath() + QStringLiteral("/map_cache")));
    // Mask of every group and other bit; ANDed with the folder's permissions it must leave
    // nothing, so only the owner can read, write or enter it.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFileInfo(*folder).permissions() & others, QFileDevice::Permissions());

    // A folder left open to others is tightened on the next use.
    ASSERT_TRUE(QFile::setPermissions(*folder, QFileInfo(*folder).permissions() | QFileDevice::ReadOther));
    // Asking for the path again is what tightens the loosened folder; the check after it reuses
    // the same mask.
    ASSERT_TRUE(MapImageCache::cacheDirPath());
    EXPECT_EQ(QFileInfo(*folder).permissions() & others, QFileDevice::Permissions());
}

TEST_F(MapImageCacheTest, NamesStayInsideTheFolderAndCarryVersionAndTheme)
{
    struct Case {
        QString name;
        QString expected; // empty: only checked for being safe
    };
    const QList<Case> cases = {
        { MapImageCache::fileName(QStringLiteral("7"), QStringLiteral("1001"), false),
            QStringLiteral("chat_7_msg_1001_light.png") },
        { MapImageCache::fileName(QStringLiteral("7"), QStringLiteral("1001"), true),
            QStringLiteral("chat_7_msg_1001_dark.png") },
        { MapImageCache::infoFileName(QStringLiteral("7"), QStringLiteral("1767225600000000"), true),
            QStringLiteral("chat_7_info_1767225600000000_dark.png") },
        { MapImageCache::fileName(QStringLiteral("../x"), QStringLiteral("1"), false), {} },
        { MapImageCache::infoFileName(QStringLiteral("/etc/passwd"), QStringLiteral("1"), false), {} },
        { MapImageCache::infoFileName(QStringLiteral("a_b"), QStringLiteral("..\\.."), false), {} },
    };
    // Anchored, so the whole name must match. Ids may hold only letters, digits, "_" and "-", so
    // any "/", "." or "\" from the unsafe ids must have been replaced.
    static const QRegularExpression safe(QRegularExpression::anchoredPattern(
        QStringLiteral("chat_[A-Za-z0-9_-]+_(msg|info)_[A-Za-z0-9_-]+_(dark|light)\\.png")));
    for (const Case &c : cases) {
        EXPECT_TRUE(safe.match(c.name).hasMatch()) << c.name.toStdString();
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(c.name, c.expected);
        }
    }

    // Unsafe ids map to distinct names, and never to the name of a plain id.
    EXPECT_NE(MapImageCache::safeId(QStringLiteral("../x")), MapImageCache::safeId(QStringLiteral("../y")));
    EXPECT_NE(MapImageCache::safeId(QStringLiteral("a_b")), MapImageCache::safeId(QStringLiteral("a-b")));
    // A new version of the territory is a new picture; the theme too.
    EXPECT_NE(MapImageCache::infoFileName(QStringLiteral("7"), QStringLiteral("1"), false),
        MapImageCache::infoFileName(QStringLiteral("7"), QStringLiteral("2"), false));
    EXPECT_NE(MapImageCache::infoFileName(QStringLiteral("7"), QStringLiteral("1"), false),
        MapImageCache::infoFileName(QStringLiteral("7"), QStringLiteral("1"), true));
}

TEST_F(MapImageCacheTest, SavedPicturesAreFoundAndReplaced)
{
    // An unsafe chat id on purpose: saving must escape it and still put the file directly in the
    // cache folder.
    const QString chat = QStringLiteral("../x");
    EXPECT_FALSE(test::awaitTask(MapImageCache::getCachedInfoFile(chat, QStringLiteral("1"), false)));

    test::awaitTask(MapImageCache::saveInfoImage(chat, QStringLiteral("1"), false, QByteArray("first")));
    // Saving the same chat, version and theme twice overwrites the file, so the read below must
    // return "second".
    test::awaitTask(MapImageCache::saveInfoImage(chat, QStringLiteral("1"), false, QByteArray("second")));
    const std::optional<QString> found
        = test::awaitTask(MapImageCache::getCachedInfoFile(chat, QStringLiteral("1"), false));
    ASSERT_TRUE(found);
    // Compares two absolute forms of the cache folder: the file's parent and the folder itself. A
    // file in a subfolder or outside the folder would fail.
    EXPECT_EQ(QFileInfo(*found).absolutePath(), QFileInfo(*MapImageCache::cacheDirPath()).absoluteFilePath());
    QFile file(*found);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("second"));

    // Other theme, other version, the event kind: all still missing.
    EXPECT_FALSE(test::awaitTask(MapImageCache::getCachedInfoFile(chat, QStringLiteral("1"), true)));
    EXPECT_FALSE(test::awaitTask(MapImageCache::getCachedInfoFile(chat, QStringLiteral("2"), false)));
    // getCachedFile looks up the message-kind name, so a picture saved as an info image is not
    // found through it.
    EXPECT_FALSE(test::awaitTask(MapImageCache::getCachedFile(chat, QStringLiteral("1"), false)));

    test::awaitTask(MapImageCache::saveImage(QStringLiteral("7"), QStringLiteral("55"), true, QByteArray("event")));
    EXPECT_TRUE(test::awaitTask(MapImageCache::getCachedFile(QStringLiteral("7"), QStringLiteral("55"), true)));
}

// The two files straddle the two-day mark: 49 hours old is removed and 47 hours old is kept.
TEST_F(MapImageCacheTest, CleanupRemovesOnlyFilesOlderThanTwoDays)
{
    // The folder is created when missing.
    test::awaitTask(MapImageCache::cleanup());
    const QString folder = MapImageCache::directory();
    ASSERT_TRUE(QDir(folder).exists());

    const QDateTime now = QDateTime::currentDateTime();
    writeFile(folder + "/old.png", now.addSecs(-49 * 3600));
    writeFile(folder + "/fresh.png", now.addSecs(-47 * 3600));
    ASSERT_TRUE(QDir(folder).mkpath("old_folder"));
    writeFile(folder + "/old_folder/inner.png", now.addSecs(-49 * 3600));

    // cleanupNow takes the reference time as an argument, so ages are measured from the same `now`
    // that stamped the files, not from a later clock reading.
    MapImageCache::cleanupNow(now);

    EXPECT_FALSE(QFile::exists(folder + "/old.png"));
    EXPECT_TRUE(QFile::exists(folder + "/fresh.png"));
    EXPECT_TRUE(QDir(folder + "/old_folder").exists()) << "folders are left alone";
    EXPECT_TRUE(QFile::exists(folder + "/old_folder/inner.png")) << "only direct entries are aged";
}

} // namespace
} // namespace moxil
