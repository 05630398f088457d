// The thumbnail list on a folder of 1,000 drawings: each drawing's preview (a 160 x 120 DIB, as
// drawings carry) read from its file and drawn into a 200 x 200 thumbnail, serially and on four
// threads as the list's workers do.
#include "platform/session/temp_folder.h"
#include "viewer/main/thumbnails/thumbnail_extract.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace wd {
namespace {

constexpr int kDrawings = 1000;

// Appends v as four bytes, least significant first.
void Put32(std::string &b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b += static_cast<char>(v >> (8 * i));
}

std::string Drawing(int seed) {
    std::string dib;
    // A 40-byte bitmap info header: 160 wide, 120 high, one plane, 24 bits per pixel, then six
    // zero fields.
    Put32(dib, 40);
    Put32(dib, 160);
    Put32(dib, 120);
    dib += std::string("\x01\x00\x18\x00", 4) + std::string(24, '\0');
    // Three bytes per pixel, 57,600 in all; a row is 480 bytes, already a multiple of four, so no
    // row padding is needed. The seed varies the pixels per drawing.
    for (int i = 0; i < 160 * 120; ++i)
        dib += {static_cast<char>(i + seed), static_cast<char>(i >> 8), static_cast<char>(seed)};
    std::string b = "AC1032";
    b.resize(0x0D, '\0');
    // The value written here equals the length the header is padded to next, so it points at the
    // bytes that start at 0x400.
    Put32(b, 0x400);
    b.resize(0x400, '\x5A'); // the header sections the preview follows
    b += std::string("\x1F\x25\x6D\x07\xD4\x36\x28\x28\x9D\x57\xCA\x3F\x9D\x44\x10\x2B", 16);
    Put32(b, 0);
    b += '\x01';
    b += '\x02';
    // Points past the two values still to be written, where the DIB starts: 1,046 + 8 = 1,054.
    Put32(b, static_cast<uint32_t>(b.size() + 8));
    Put32(b, static_cast<uint32_t>(dib.size()));
    return b + dib + std::string(20000, '\x33'); // drawing data after it
}

struct Folder {
    Folder() {
        for (int i = 0; i < kDrawings; ++i) {
            paths.push_back(temp.Path() + "/Part " + std::to_string(i) + ".dwg");
            // The temporary stream closes at the end of this statement, so each file is complete
            // before the next is written.
            std::ofstream(paths.back(), std::ios::binary) << Drawing(i);
        }
    }
    PrivateTempFolder temp{"wdbench."};
    std::vector<std::string> paths;
};

Folder &TheFolder() {
    static Folder folder;
    return folder;
}

void BM_PreviewsSerial(benchmark::State &state) {
    Folder &f = TheFolder();
    for (auto _ : state)
        for (const std::string &p : f.paths)
            benchmark::DoNotOptimize(ExtractCadThumbnail(p, 200, false));
    // Iteration-invariant rate with kInvert turns 1,000 drawings per iteration into time per
    // drawing; kIs1000 scales its prefixes by 1000.
    state.counters["per_file_us"] = benchmark::Counter(
        double(kDrawings), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
}
BENCHMARK(BM_PreviewsSerial)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreviewsFourThreads(benchmark::State &state) {
    Folder &f = TheFolder();
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (size_t t = 0; t < 4; ++t)
            threads.emplace_back([&f, t] {
                // Thread t takes paths t, t+4, t+8, …, so the 1,000 drawings split 250 per thread
                // with no shared index.
                for (size_t i = t; i < f.paths.size(); i += 4)
                    benchmark::DoNotOptimize(ExtractCadThumbnail(f.paths[i], 200, false));
            });
        for (std::thread &t : threads)
            t.join();
    }
}
// Wall time, since the main thread spends the iteration waiting in join.
BENCHMARK(BM_PreviewsFourThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace wd

BENCHMARK_MAIN();
