// The options page's first fill of its list tabs: program discovery over 500 desktop entries and
// the known file types from the machine's MIME database. Target: under 300 ms each.
#include "support/test_support.h"
#include "viewer/options/file_types.h"
#include "viewer/options/program_discovery.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace {

void BM_DiscoverFiveHundredEntries(benchmark::State &state) {
    wd::test::TempDir dir;
    const std::string bin = dir.File("bin"), apps = dir.File("applications");
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(apps);
    // Each of the 500 programs gets a script in bin and a desktop entry whose Exec line wraps the
    // quoted name in env LANG=C and ends with %F.
    for (int i = 0; i < 500; ++i) {
        const std::string name = "prog" + std::to_string(i);
        wd::test::WriteTextFile(bin + "/" + name, "#!/bin/sh\n");
        // Made executable so it counts as a program on the search path.
        chmod((bin + "/" + name).c_str(), 0755);
        wd::test::WriteTextFile(apps + "/" + name + ".desktop",
                                "[Desktop Entry]\nType=Application\nName=Program " + std::to_string(i) +
                                    "\nIcon=" + name + "\nExec=env LANG=C \"" + name + "\" --open %F\n");
    }
    wd::DiscoveryPlaces places;
    places.applicationFolders = {apps};
    // bin comes after /usr/bin in the search path.
    places.searchPath = "/usr/bin:" + bin;
    // Files are written before the loop, so only discovery is timed.
    for (auto _ : state)
        benchmark::DoNotOptimize(wd::DiscoverApps(places));
}
BENCHMARK(BM_DiscoverFiveHundredEntries)->Unit(benchmark::kMillisecond);

void BM_KnownExtensions(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(wd::SystemKnownExtensions());
}
BENCHMARK(BM_KnownExtensions)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
