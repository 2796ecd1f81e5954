// Every test program runs inside a Qt application, so coroutines, timers and sockets have an event loop.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Moxil"));
    QCoreApplication::setApplicationName(QStringLiteral("Moxil"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
