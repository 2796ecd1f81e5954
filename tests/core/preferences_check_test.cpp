// The start-up check of the preferences store: a store that reads and writes passes and keeps no probe, one
// that cannot be written fails with its file named.
#include "platform/preferences_check.h"

#include "core/utils/errors.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace moxil {
namespace {

// Each test points QSettings' user-scope native-format store at a temporary folder. TearDown then
// sets it to the writable generic config location, so later tests are not left on a deleted
// folder.
class PreferencesCheckTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }

    void useFolder(const QString &path) { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path); }

    QTemporaryDir folder;
};

TEST_F(PreferencesCheckTest, AWritableStorePassesAndKeepsOnlyWhatWasThere)
{
    ASSERT_TRUE(folder.isValid());
    useFolder(folder.path());
    {
        // The inner scope destroys this QSettings before the check runs, so the value is written
        // to the file first.
        QSettings before(QStringLiteral("Moxil"), QStringLiteral("Moxil"));
        before.setValue(QStringLiteral("app_locale"), QStringLiteral("de"));
    }
    EXPECT_NO_THROW(checkPreferencesStore());
    QSettings after(QStringLiteral("Moxil"), QStringLiteral("Moxil"));
    // Exactly one key must remain, so anything the check wrote to probe the store has been removed
    // again.
    EXPECT_EQ(after.allKeys(), QStringList { QStringLiteral("app_locale") });
    EXPECT_EQ(after.value(QStringLiteral("app_locale")).toString(), QStringLiteral("de"));
}

TEST_F(PreferencesCheckTest, AStoreThatCannotBeWrittenFailsNamingItsFile)
{
    struct Case {
        const char *name;
        std::function<void(const QString &)> spoil;
    };
    // Two ways to make Moxil/Moxil.conf impossible to write: a plain file named Moxil where the
    // organisation folder belongs, or a directory standing at the file's own path.
    const std::vector<Case> cases = {
        { "a file where the folder goes",
            [](const QString &root) {
                // Opening for writing creates the empty blocker file, and it is closed when the
                // lambda returns.
                QFile blocker(root + QStringLiteral("/Moxil"));
                ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
            } },
        { "a folder where the file goes",
            [](const QString &root) { ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("Moxil/Moxil.conf/inside"))); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        c.spoil(root.path());
        useFolder(root.path());
        try {
            checkPreferencesStore();
            ADD_FAILURE() << "the check passed";
        } catch (const StateError &error) {
            // The message must carry the full path the store would use, the root followed by
            // Moxil/Moxil.conf.
            EXPECT_TRUE(error.message().contains(root.path() + QStringLiteral("/Moxil/Moxil.conf")))
                << error.message().toStdString();
        }
    }
}

} // namespace
} // namespace moxil
