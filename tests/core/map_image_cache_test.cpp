#include "core/utils/map_image_cache.h"

#include "support/wait.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace moxil {
namespace {

void writeFile(const QString &path, const QDateTime &modified)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("png");
    file.flush(); // a write still buffered at close would stamp the file again
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

TEST(MapImageCache, RemovesOnlyFilesOlderThanTwoDays)
{
    // A temporary folder of the test's own, so no other process's snapshots are touched.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QByteArray previousTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toUtf8());
    const QString folder = MapImageCache::directory();
    ASSERT_TRUE(folder.startsWith(temp.path()));

    // The folder is created when missing.
    test::awaitTask(MapImageCache::cleanup());
    ASSERT_TRUE(QDir(folder).exists());

    const QDateTime now = QDateTime::currentDateTime();
    writeFile(folder + "/old.png", now.addSecs(-172801));
    writeFile(folder + "/fresh.png", now.addSecs(-172700));
    ASSERT_TRUE(QDir(folder).mkpath("old_folder"));

    MapImageCache::cleanupNow(now);

    EXPECT_FALSE(QFile::exists(folder + "/old.png"));
    EXPECT_TRUE(QFile::exists(folder + "/fresh.png"));
    EXPECT_TRUE(QDir(folder + "/old_folder").exists()) << "folders are left alone";
    qputenv("TMPDIR", previousTmp);
}

} // namespace
} // namespace moxil
