# The application logic is built as one static library per area, so an area and its tests build without
# the others. `moxil_app` gathers them all.
#
#   moxil_module(NAME name DIRS dir... [DEPS target...])
# compiles every .cpp under the given folders (relative to app/).
set(MOXIL_PCH_HEADERS <QObject> <QString> <QList> <QHash> <optional> <string> <vector> <nlohmann/json.hpp>)

function(moxil_module)
    cmake_parse_arguments(M "" "NAME" "DIRS;DEPS" ${ARGN})
    set(sources)
    foreach(dir IN LISTS M_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            ${PROJECT_SOURCE_DIR}/app/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/app/${dir}/*.h)
        list(APPEND sources ${found})
    endforeach()
    add_library(${M_NAME} STATIC ${sources})
    target_include_directories(${M_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/app ${PROJECT_BINARY_DIR}/app)
    target_link_libraries(${M_NAME} PUBLIC ${M_DEPS})
    target_precompile_headers(${M_NAME} PRIVATE ${MOXIL_PCH_HEADERS})
endfunction()

#   moxil_test(NAME name DIRS dir... DEPS target... [GUI])
# one GoogleTest executable from every .cpp under the given folders (relative to tests/). GUI programs run
# inside a QApplication (widgets on the offscreen platform), the others inside a QCoreApplication.
function(moxil_test)
    cmake_parse_arguments(T "GUI" "NAME" "DIRS;DEPS" ${ARGN})
    set(sources)
    foreach(dir IN LISTS T_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp)
        list(APPEND sources ${found})
    endforeach()
    if(NOT sources)
        return() # a test folder that holds no tests yet
    endif()
    add_executable(${T_NAME} ${sources})
    if(T_GUI)
        target_link_libraries(${T_NAME} PRIVATE moxil_gui_test_main)
    else()
        target_link_libraries(${T_NAME} PRIVATE moxil_test_main)
    endif()
    target_link_libraries(${T_NAME} PRIVATE ${T_DEPS} GTest::gtest Qt6::Test)
    target_precompile_headers(${T_NAME} PRIVATE ${MOXIL_PCH_HEADERS} <gtest/gtest.h>)
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
