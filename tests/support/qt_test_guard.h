#pragma once

// Makes a failed Qt Test check fail the GoogleTest test it ran in.
//
// A QVERIFY, QCOMPARE or QTRY_* check that fails outside QTest::qExec records its failure only in Qt Test's
// own state and returns from the test body: GoogleTest would report a pass and skip the rest of the test.
// The listener fails the test in which Qt Test's failure flag turned on, and the program's exit code stays
// non-zero. The flag cannot be cleared from outside Qt Test, so a later test of the same program is not
// blamed again (ctest runs every test in a program of its own anyway).

#include <QTest>

#include <gtest/gtest.h>

namespace moxil::test {

class QtTestFailureGuard : public ::testing::EmptyTestEventListener {
public:
    // Whether any Qt Test check failed in this program.
    static bool anyFailed() { return QTest::currentTestFailed(); }

    // Adds the listener to GoogleTest's; call after InitGoogleTest.
    static void install() { ::testing::UnitTest::GetInstance()->listeners().Append(new QtTestFailureGuard); }

private:
    void OnTestStart(const ::testing::TestInfo &) override { m_failedBefore = QTest::currentTestFailed(); }

    // Listeners hear of a test's end in reverse order, so this runs before the result is printed.
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        if (!m_failedBefore && QTest::currentTestFailed()) {
            ADD_FAILURE() << "a Qt Test check (QVERIFY, QCOMPARE, QTRY_*) failed in this test and returned from "
                             "its body; use GoogleTest assertions and the helpers in tests/support/wait.h";
        }
    }

    bool m_failedBefore = false;
};

// RUN_ALL_TESTS() with the guard installed: non-zero also when only a Qt Test check failed.
inline int runAllTestsGuarded()
{
    QtTestFailureGuard::install();
    const int result = RUN_ALL_TESTS();
    return result != 0 || QtTestFailureGuard::anyFailed() ? 1 : 0;
}

} // namespace moxil::test
