// moxil-screenshots as a program: it starts its own dev server, signs the demo account in through the app's
// sign-in screen (the token in the real keyring of the test run) and writes the window's picture.

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace moxil {
namespace {

// Runs the tool with its own throw-away HOME, so its preferences and databases stay out of the test run's.
int runTool(const QStringList &arguments, QString &output)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *folder : { "config", "data", "cache" })
        QDir(home.path()).mkpath(QString::fromLatin1(folder));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));

    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral(MOXIL_SCREENSHOTS_PATH), arguments);
    if (!tool.waitForStarted(10000) || !tool.waitForFinished(60000)) {
        tool.kill();
        tool.waitForFinished(5000);
        output = QStringLiteral("the tool did not finish: ") + QString::fromUtf8(tool.readAll());
        return -1;
    }
    output = QString::fromUtf8(tool.readAll());
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

TEST(ScreenshotsTool, RendersTheNarrowMapOfTheSignedInDemoAccountToAPng)
{
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("map.png"));
    QString output;
    const int code = runTool(
        { QStringLiteral("--route"), QStringLiteral("/map"), QStringLiteral("--width"), QStringLiteral("700"),
            QStringLiteral("--height"), QStringLiteral("900"), QStringLiteral("--wait-ms"), QStringLiteral("300"),
            QStringLiteral("--fake-position"), QStringLiteral("59.437,24.745"), QStringLiteral("--out"), out },
        output);
    ASSERT_EQ(code, 0) << output.toStdString();

    QImage image;
    ASSERT_TRUE(image.load(out, "PNG")) << output.toStdString();
    EXPECT_EQ(image.size(), QSize(700, 900));
    // Not a blank window: more than one colour.
    const QRgb first = image.pixel(0, 0);
    bool varied = false;
    for (int y = 0; y < image.height() && !varied; y += 3) {
        for (int x = 0; x < image.width() && !varied; x += 3)
            varied = image.pixel(x, y) != first;
    }
    EXPECT_TRUE(varied);
}

// A shot that acts before it is taken: typing a tag into the map's search and pressing the check-in button
// (which opens its dialog as an overlay) changes the picture against the same route left alone.
TEST(ScreenshotsTool, PerformsTheShotsActionsBeforeTheGrab)
{
    QTemporaryDir folder;
    const QString plain = folder.filePath(QStringLiteral("plain.png"));
    const QString acted = folder.filePath(QStringLiteral("acted.png"));
    QString output;
    const int code = runTool(
        { QStringLiteral("--fake-position"), QStringLiteral("59.437,24.745"), QStringLiteral("--shot"),
            QStringLiteral("route=/map,width=700,height=900,wait-ms=300,out=") + plain, QStringLiteral("--shot"),
            QStringLiteral("route=/map,width=700,height=900,wait-ms=300,out=") + acted
                + QStringLiteral(",do=type:mapSearchField:#Food;click:mapCheckinButton") },
        output);
    ASSERT_EQ(code, 0) << output.toStdString();

    QImage before;
    QImage after;
    ASSERT_TRUE(before.load(plain, "PNG")) << output.toStdString();
    ASSERT_TRUE(after.load(acted, "PNG")) << output.toStdString();
    ASSERT_EQ(before.size(), after.size());
    // The check-in dialog dims the whole window behind it: most pixels differ, not just a few.
    qsizetype differing = 0;
    qsizetype sampled = 0;
    for (int y = 0; y < before.height(); y += 7) {
        for (int x = 0; x < before.width(); x += 7, ++sampled)
            differing += before.pixel(x, y) != after.pixel(x, y);
    }
    EXPECT_GT(differing, sampled / 2) << differing << " of " << sampled;
}

TEST(ScreenshotsTool, RefusesUnusableOptionsWithoutStarting)
{
    for (const QStringList &arguments : { QStringList { QStringLiteral("--theme"), QStringLiteral("sepia") },
             QStringList { QStringLiteral("--lang"), QStringLiteral("xx") },
             QStringList { QStringLiteral("--width"), QStringLiteral("wide") },
             QStringList { QStringLiteral("--fake-position"), QStringLiteral("north") },
             QStringList { QStringLiteral("--shot"), QStringLiteral("route=map") },
             QStringList { QStringLiteral("--do"), QStringLiteral("tap:10") },
             QStringList { QStringLiteral("--shot"), QStringLiteral("route=/map,do=jump:mapView") },
             QStringList { QStringLiteral("--shot"), QStringLiteral("route=/map,lat=59.4") } }) {
        QString output;
        EXPECT_EQ(runTool(arguments, output), 2) << arguments.join(QLatin1Char(' ')).toStdString();
    }
}

} // namespace
} // namespace moxil
