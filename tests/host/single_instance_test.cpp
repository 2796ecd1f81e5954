// The hand-over of deep links from a second start to the running instance, in one process.
#include "single_instance.h"

#include "support/wait.h"

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using moxil::SingleInstance;
using moxil::test::eventually;

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    QString name() const { return folder.path() + QStringLiteral("/moxil-instance"); }
    QTemporaryDir folder;
};

TEST_F(SingleInstanceTest, ASecondStartHandsItsLinkToTheRunningOne)
{
    SingleInstance running(name());
    ASSERT_TRUE(running.listen());
    QSignalSpy links(&running, &SingleInstance::linkReceived);
    QSignalSpy activations(&running, &SingleInstance::activationRequested);

    SingleInstance second(name());
    EXPECT_TRUE(second.handOver(QStringLiteral("moxil://alice/42")));
    ASSERT_TRUE(eventually([&] { return links.size() == 1; }));
    EXPECT_EQ(links.front().front().toString(), QStringLiteral("moxil://alice/42"));

    // A link arrives as it was written: non-ASCII text and a host Qt's parser would rewrite.
    const QString written = QStringLiteral("moxil://0x1f/caf\u00e9%20bar");
    EXPECT_TRUE(second.handOver(written));
    ASSERT_TRUE(eventually([&] { return links.size() == 2; }));
    EXPECT_EQ(links.at(1).front().toString(), written);

    // Without a link the running instance is only asked to come forward.
    EXPECT_TRUE(second.handOver(std::nullopt));
    ASSERT_TRUE(eventually([&] { return activations.size() == 1; }));
    EXPECT_EQ(links.size(), 2);
}

TEST_F(SingleInstanceTest, WithoutARunningInstanceNothingIsHandedOver)
{
    SingleInstance first(name());
    EXPECT_FALSE(first.handOver(QStringLiteral("moxil://alice")));
    EXPECT_TRUE(first.listen());
}

TEST_F(SingleInstanceTest, ASocketLeftByACrashedInstanceIsTakenOver)
{
    {
        QFile stale(name());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    SingleInstance running(name());
    ASSERT_TRUE(running.listen());
    QSignalSpy links(&running, &SingleInstance::linkReceived);
    EXPECT_TRUE(SingleInstance(name()).handOver(QStringLiteral("moxil://bob")));
    ASSERT_TRUE(eventually([&] { return links.size() == 1; }));
}

TEST_F(SingleInstanceTest, MessagesThatAreNoLinksAreDropped)
{
    SingleInstance running(name());
    ASSERT_TRUE(running.listen());
    QSignalSpy links(&running, &SingleInstance::linkReceived);
    QSignalSpy activations(&running, &SingleInstance::activationRequested);

    const QList<QByteArray> messages = {
        "no scheme here\n", "http://[broken\n",
        QByteArray(20 * 1024, 'a'), // far longer than a link, never ends its line
    };
    for (const QByteArray &message : messages) {
        QLocalSocket socket;
        socket.connectToServer(name());
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(message);
        ASSERT_TRUE(socket.waitForBytesWritten(1000));
        socket.disconnectFromServer();
    }
    // A proper link afterwards still arrives, and it is the only one.
    EXPECT_TRUE(SingleInstance(name()).handOver(QStringLiteral("moxil://carol")));
    ASSERT_TRUE(eventually([&] { return links.size() == 1; }));
    EXPECT_EQ(links.front().front().toString(), QStringLiteral("moxil://carol"));
    // Every connection was read to its end (or dropped) and is gone: no message is still on its way.
    ASSERT_TRUE(eventually([&] { return running.findChildren<QLocalSocket *>().isEmpty(); }));
    EXPECT_EQ(links.size(), 1);
    EXPECT_EQ(activations.size(), 0);
}

} // namespace
