/*
 * Checks that the emoji font is read from disk at most once and only after the event loop runs.
 * One test shows that repeated scheduling queues no second read and that the loaded family
 * resolves to a colour-emoji font. The other points the loader at a missing file and expects a
 * single logged failure with no retry. g_messages and capture collect the log text while capture
 * is installed as the handler.
 */
#include "core/theme/emoji_font_loader.h"

#include "support/wait.h"

#include <QFont>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace moxil {
namespace {

QStringList g_messages;

void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages << message;
}

TEST(EmojiFontLoaderTest, LoadsOnceAfterTheFrame)
{
    EmojiFontLoader::resetForTesting();
    EmojiFontLoader::scheduleLoad();
    EmojiFontLoader::scheduleLoad();
    // Loading is deferred to the event loop, so two schedule calls made before it runs have read
    // nothing yet.
    EXPECT_EQ(EmojiFontLoader::readCount(), 0) << "nothing before the event loop runs";
    EXPECT_FALSE(EmojiFontLoader::isLoaded());

    ASSERT_TRUE(test::eventually([] { return EmojiFontLoader::isLoaded(); }));
    // Whatever the two calls queued has run.
    ASSERT_TRUE(test::drainQueued());
    EXPECT_EQ(EmojiFontLoader::readCount(), 1);
    // Scheduling again after a successful load must not read the file a second time.
    EmojiFontLoader::scheduleLoad();
    ASSERT_TRUE(test::drainQueued());
    EXPECT_EQ(EmojiFontLoader::readCount(), 1) << "a loaded font is not read again";

    // The family the themes name resolves to the colour-emoji font.
    const QString resolved = QFontInfo(QFont(QLatin1String(EmojiFontLoader::familyName))).family();
    EXPECT_TRUE(resolved.contains(QStringLiteral("Emoji"), Qt::CaseInsensitive)) << resolved.toStdString();
}

TEST(EmojiFontLoaderTest, AFailureIsLoggedAndNotRetried)
{
    QTemporaryDir dir;
    // The temporary directory exists, but the named file inside it does not, which forces a read
    // failure.
    EmojiFontLoader::resetForTesting(dir.filePath(QStringLiteral("missing.ttf")));
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    EmojiFontLoader::scheduleLoad();
    const bool read = test::eventually([] { return EmojiFontLoader::readCount() == 1; });
    EmojiFontLoader::scheduleLoad();
    const bool drained = test::drainQueued();
    // The previous handler is restored before any ASSERT can end the test early, so capture never
    // outlives this test.
    qInstallMessageHandler(previous);
    ASSERT_TRUE(read);
    ASSERT_TRUE(drained);

    EXPECT_FALSE(EmojiFontLoader::isLoaded());
    EXPECT_EQ(EmojiFontLoader::readCount(), 1);
    const QStringList failures = g_messages.filter(
        QStringLiteral("EmojiFontLoader: failed to load %1: ").arg(QLatin1String(EmojiFontLoader::familyName)));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.first().contains(QStringLiteral("missing.ttf")));
    // Resets to the default path so later tests start with a fresh loader.
    EmojiFontLoader::resetForTesting();
}

} // namespace
} // namespace moxil
