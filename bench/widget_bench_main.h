#pragma once

// The main of a benchmark program that shows widgets: on the offscreen platform unless one is asked for, and
// the widgets it keeps between runs released before the application object goes (a widget that outlives it
// crashes the program at exit).

#include "core/utils/exit_joined_pools.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace moxil::bench {

template<typename Release>
int runWidgetBenchmarks(int argc, char **argv, Release releaseWidgets)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    releaseWidgets();
    moxil::joinExitJoinedPools();
    return 0;
}

} // namespace moxil::bench
