// Entry of the widget test programs: a QApplication, so real widgets can be built, shown and clicked on the
// offscreen platform (scripts/test sets QT_QPA_PLATFORM=offscreen).
#include <QApplication>
#include <QLoggingCategory>

#include "core/utils/exit_joined_pools.h"
#include "support/item_view_warning_guard.h"
#include "support/qt_test_guard.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Widget tests never need a display; this also lets the build list the tests without one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Moxil"));
    QApplication::setApplicationName(QStringLiteral("Moxil"));
    ::testing::InitGoogleTest(&argc, argv);
    // Tests wait for and count diagnostic lines that a normal run leaves off.
    QLoggingCategory::setFilterRules(QStringLiteral("moxil.*.debug=true"));
    moxil::test::ItemViewWarningGuard::install();
    const int result = moxil::test::runAllTestsGuarded();
    // What the tests released through deleteLater (network managers with their threads) goes before the
    // application object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    moxil::joinExitJoinedPools();
    return result;
}
