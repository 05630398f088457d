// The main of a benchmark that needs widgets: a QApplication (offscreen without a display), then
// the benchmarks. Header-only: only programs that link Qt Widgets include it.
#pragma once

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace wd::test {

inline int RunBenchmarksWithWidgets(int argc, char **argv) {
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace wd::test
