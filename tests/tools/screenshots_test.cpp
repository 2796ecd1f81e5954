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

// Share of sampled pixels that differ between two pictures of the same size.
double differingShare(const QImage &a, const QImage &b)
{
    qsizetype differing = 0;
    qsizetype sampled = 0;
    for (int y = 0; y < a.height(); y += 7) {
        for (int x = 0; x < a.width(); x += 7, ++sampled)
            differing += a.pixel(x, y) != b.pixel(x, y);
    }
    return sampled ? double(differing) / double(sampled) : 0;
}

// Shots of one run start afresh: a page the previous shot's actions pushed is gone (its route's own buttons are
// there to click again), a smaller window follows a desktop-sized one at exactly the size asked, and the keys
// named PageUp, PageDown and Minus are pressed like any other.
TEST(ScreenshotsTool, EveryShotStartsFromItsRouteAtItsSize)
{
    QTemporaryDir folder;
    const QString wide = folder.filePath(QStringLiteral("wide.png"));
    const QString pushed = folder.filePath(QStringLiteral("pushed.png"));
    const QString again = folder.filePath(QStringLiteral("again.png"));
    const QString small = folder.filePath(QStringLiteral("small.png"));
    QString output;
    const int code = runTool({ QStringLiteral("--shot"),
                                 QStringLiteral("route=/profile,width=1280,height=800,wait-ms=300,out=") + wide,
                                 QStringLiteral("--shot"),
                                 QStringLiteral("route=/chats,width=420,height=860,wait-ms=300,do=click:"
                                                "newDirectMessageFab,out=")
                                     + pushed,
                                 QStringLiteral("--shot"),
                                 QStringLiteral("route=/chats,width=420,height=860,wait-ms=300,do=click:"
                                                "newDirectMessageFab,out=")
                                     + again,
                                 QStringLiteral("--shot"),
                                 QStringLiteral("route=/chats,width=360,height=560,wait-ms=300,do=key:chatsListView:"
                                                "PageDown;key:chatsListView:PageUp;key:chatsListView:Minus,out=")
                                     + small },
        output);
    ASSERT_EQ(code, 0) << output.toStdString();
    for (const auto &[file, size] : { std::pair { wide, QSize(1280, 800) }, std::pair { pushed, QSize(420, 860) },
             std::pair { again, QSize(420, 860) }, std::pair { small, QSize(360, 560) } }) {
        QImage image;
        ASSERT_TRUE(image.load(file, "PNG")) << file.toStdString();
        EXPECT_EQ(image.size(), size) << file.toStdString();
    }
}

// Right-click and long-press reach a message as the mouse does: the message's options open over the chat.
TEST(ScreenshotsTool, RightClickAndLongPressOpenAMessagesOptions)
{
    QTemporaryDir folder;
    const QString plain = folder.filePath(QStringLiteral("plain.png"));
    const QString right = folder.filePath(QStringLiteral("right.png"));
    const QString held = folder.filePath(QStringLiteral("held.png"));
    const QString shot = QStringLiteral("route=/chats/11,width=420,height=860,wait-ms=500,out=");
    QString output;
    const int code = runTool({ QStringLiteral("--shot"), shot + plain, QStringLiteral("--shot"),
                                 shot + right + QStringLiteral(",do=rightclick:messageListView"),
                                 QStringLiteral("--shot"), shot + held + QStringLiteral(",do=longpress:messageListView") },
        output);
    ASSERT_EQ(code, 0) << output.toStdString();
    QImage before;
    QImage afterRight;
    QImage afterHold;
    ASSERT_TRUE(before.load(plain, "PNG") && afterRight.load(right, "PNG") && afterHold.load(held, "PNG"))
        << output.toStdString();
    // The options sheet dims the conversation behind it.
    EXPECT_GT(differingShare(before, afterRight), 0.5);
    EXPECT_GT(differingShare(before, afterHold), 0.5);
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
             QStringList { QStringLiteral("--shot"), QStringLiteral("route=/map,lat=59.4") },
             QStringList { QStringLiteral("--do"), QStringLiteral("key:chatsListView:PageUpp") },
             QStringList { QStringLiteral("--do"), QStringLiteral("rightclick:") },
             QStringList { QStringLiteral("--do"), QStringLiteral("longpress:10:") } }) {
        QString output;
        EXPECT_EQ(runTool(arguments, output), 2) << arguments.join(QLatin1Char(' ')).toStdString();
    }
}

} // namespace
} // namespace moxil
