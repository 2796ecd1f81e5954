# Fails when a test source uses one of Qt Test's own checks (QTRY_*, QVERIFY, QCOMPARE, QFAIL, ...).
# Outside QTest::qExec such a check that fails only returns from the test body, and GoogleTest reports a pass;
# tests wait with the helpers in support/wait.h inside a GoogleTest assertion instead.
#   cmake -DTESTS_DIR=<tests folder> -P no_qt_test_checks.cmake
if(NOT TESTS_DIR)
    message(FATAL_ERROR "TESTS_DIR is not set")
endif()
file(GLOB_RECURSE sources LIST_DIRECTORIES false "${TESTS_DIR}/*.cpp" "${TESTS_DIR}/*.h")
list(FILTER sources EXCLUDE REGEX "/node_modules/")
set(pattern "(QTRY_[A-Z_]+|QVERIFY[A-Z0-9_]*|QCOMPARE[A-Z_]*|QFAIL|QEXPECT_FAIL|QFETCH)[ \t]*\\(")
set(found "")
foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "${pattern}")
    foreach(line IN LISTS lines)
        # Comments may name the checks.
        if(line MATCHES "^[ \t]*//")
            continue()
        endif()
        file(RELATIVE_PATH shown "${TESTS_DIR}" "${source}")
        string(STRIP "${line}" line)
        string(APPEND found "  ${shown}: ${line}\n")
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "Qt Test checks in GoogleTest tests (a failing one would pass); use EXPECT/ASSERT "
        "around the helpers in tests/support/wait.h:\n${found}")
endif()
