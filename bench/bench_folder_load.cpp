// A folder choice on a folder of 10,000 drawings (two users, ten day lines each): every document
// loaded into the viewer's cache, every row's own column texts taken, the rows sorted by
// "Edit Time"; beside it the raw read of the same bytes (version, checksum region, store).
#include "platform/files/file_utils.h"
#include "platform/session/temp_folder.h"
#include "platform/text/format.h"
#include "shared/stream_store.h"
#include "support/fake_prompter.h"
#include "viewer/main/browser/file_columns.h"
#include "viewer/main/documents/doc_loading.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace wd {
namespace {

const std::string kCode = "Bench7";
constexpr int kDrawings = 10000;

struct Folder {
    Folder() {
        const std::string p = kCode + "WD4_";
        std::filesystem::create_directory(temp.Path() + "/.wendrake");
        FixedSaltSource salts{{17, 4711, 99991, 123456789}};
        for (int i = 0; i < kDrawings; ++i) {
            const std::string doc = temp.Path() + "/Part " + std::to_string(i) + ".dwg";
            WriteFileAtomic(doc, "AC1018" + std::string(4096, static_cast<char>('a' + i % 26)));
            StringList lines;
            lines.Add(p + "00=" + doc);
            lines.Add(p + "01?OrigName=" + doc);
            for (const char *user : {"Ann", "Bob"}) {
                lines.Add(p + "02?" + user + "=" + std::to_string(600 + i) + "|" + std::to_string(1200 + i) +
                          "***");
                for (int d = 0; d < 10; ++d)
                    lines.Add(p + "03?" + user + DaySerialText(46000 + d) + "=(.3750-.4000)|(.5000-.5500)|");
            }
            lines.Add(p + "99");
            EncipherLines(lines, kCode, salts);
            WriteFileAtomic(SidecarStorePath(doc), lines.Text());
            files.push_back({doc, false});
        }
    }
    PrivateTempFolder temp{"wdbench."};
    std::vector<FolderFile> files;
};

Folder &TheFolder() {
    static Folder folder;
    return folder;
}

double LoadSortSeconds(const Folder &folder) {
    const auto start = std::chrono::steady_clock::now();
    FrozenClock clock(46020.5);
    FakePrompter prompter;
    ViewerContext ctx(clock, prompter);
    ctx.common.settings.PrivacyCode = kCode;
    ctx.common.settings.LinePrefix = kCode + "WD4_";
    ctx.common.ExtensionList.Add("*.dwg");
    LoadFolderDocuments(ctx, folder.files);
    const auto columns = ExplorerListview1HeaderRebuild("|.dwg|");
    CellSettings cells;
    size_t textBytes = 0;
    for (const FolderFile &f : folder.files)
        for (const CustomColumn &c : columns)
            textBytes += ExplorerListview1GetVETText(ctx.cache, f.path, c.role, cells).size();
    std::vector<std::string> rows;
    for (const FolderFile &f : folder.files)
        rows.push_back(f.path);
    std::sort(rows.begin(), rows.end(), [&](const std::string &a, const std::string &b) {
        return ExplorerListview1CustomColumnCompare(ctx.cache, ColumnRole::EditTime, a, a, b, b) < 0;
    });
    benchmark::DoNotOptimize(textBytes);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double RawReadSeconds(const Folder &folder) {
    const auto start = std::chrono::steady_clock::now();
    size_t bytes = 0;
    for (const FolderFile &f : folder.files) {
        bytes += ReadFileBytes(f.path, 6).value_or("").size();
        bytes += GetCheckSum(f.path);
        bytes += ReadFileBytes(SidecarStorePath(f.path)).value_or("").size();
    }
    benchmark::DoNotOptimize(bytes);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_FolderChoiceOf10000Drawings(benchmark::State &state) {
    Folder &folder = TheFolder();
    RawReadSeconds(folder); // warm the page cache
    double load = 0, raw = 0;
    for (auto _ : state) {
        load = LoadSortSeconds(folder);
        raw = RawReadSeconds(folder);
        state.SetIterationTime(load);
    }
    state.counters["load_s"] = load;
    state.counters["raw_read_s"] = raw;
    state.counters["ratio"] = raw > 0 ? load / raw : 0;
}
BENCHMARK(BM_FolderChoiceOf10000Drawings)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace wd

BENCHMARK_MAIN();
