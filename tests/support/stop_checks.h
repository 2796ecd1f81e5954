#pragma once

// The check every harness makes when it stops the application: nothing of the network stack may outlive the stop
// (a network thread left running while the application object goes crashes the program on its way out).

#include <QStringList>

#include <gtest/gtest.h>

namespace moxil::test {

// Fails the running test with what outlived the stop (appShutdown's answer), when anything did.
inline void expectNothingOutlived(const QStringList &outlived)
{
    EXPECT_TRUE(outlived.isEmpty()) << "still there after the application stopped: "
                                    << outlived.join(QStringLiteral("; ")).toStdString();
}

} // namespace moxil::test
