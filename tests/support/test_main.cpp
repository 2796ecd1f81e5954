// Every test program runs inside a Qt application, so coroutines, timers and sockets have an event loop.
#include <QCoreApplication>
#include <QLoggingCategory>

#include "core/utils/exit_joined_pools.h"
#include "support/qt_test_guard.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Moxil"));
    QCoreApplication::setApplicationName(QStringLiteral("Moxil"));
    ::testing::InitGoogleTest(&argc, argv);
    // Tests wait for and count diagnostic lines that a normal run leaves off.
    QLoggingCategory::setFilterRules(QStringLiteral("moxil.*.debug=true"));
    const int result = moxil::test::runAllTestsGuarded();
    // What the tests released through deleteLater (network managers with their threads) goes before the
    // application object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    moxil::joinExitJoinedPools();
    return result;
}
