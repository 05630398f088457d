// A folder choice on a folder of 10,000 drawings (two users, ten day lines each), as the viewer
// makes it; beside it the raw read of the same bytes (names, release code, checksum region, store).
#include "platform/files/file_utils.h"
#include "platform/session/temp_folder.h"
#include "platform/text/format.h"
#include "shared/stream_store.h"
#include "support/fake_prompter.h"
#include "viewer/main/browser/file_columns.h"
#include "viewer/main/browser/shell_browser.h"
#include "viewer/main/documents/doc_loading.h"
#include "viewer/main/thumbnails/dwg_release.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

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

// What the viewer does on a folder choice: the folder listed, every drawing loaded, the rows set in
// the file list's model and sorted by name (a new folder's order) and then by "Edit Time", and every
// row's custom cells taken (the view asks for those in sight, the column fit for up to 500 rows).
struct ChoiceTimes {
    double choice = 0, load = 0; // the whole choice; the documents' load within it
};
ChoiceTimes FolderChoiceSeconds(const Folder &folder, size_t &textBytes) {
    const auto start = std::chrono::steady_clock::now();
    FrozenClock clock(46020.5);
    FakePrompter prompter;
    ViewerContext ctx(clock, prompter);
    ctx.common.settings.PrivacyCode = kCode;
    ctx.common.settings.LinePrefix = kCode + "WD4_";
    ctx.common.ExtensionList.Add("*.dwg");
    ctx.ExtFilterText = "|.dwg|";
    std::vector<ShellItem> items = ListFolderFiles(ctx, BrowserState{}, folder.temp.Path());
    std::vector<FolderFile> files;
    for (const ShellItem &i : items)
        files.push_back({i.path, false, true});
    const auto loadStart = std::chrono::steady_clock::now();
    LoadFolderDocuments(ctx, files);
    const double load = std::chrono::duration<double>(std::chrono::steady_clock::now() - loadStart).count();
    const std::vector<CustomColumn> columns = ExplorerListview1HeaderRebuild(ctx.ExtFilterText);
    CellSettings cells;
    ShellListModel model(
        [&](const ShellItem &item, int custom) {
            return QString::fromStdString(ExplorerListview1GetVETText(
                ctx.cache, item.path, columns[static_cast<size_t>(custom)].role, cells));
        },
        [&](const ShellItem &item, int custom) {
            return ExplorerListview1CustomColumnKey(ctx.cache, columns[static_cast<size_t>(custom)].role,
                                                    item.path);
        },
        nullptr);
    QStringList titles;
    for (const CustomColumn &c : columns)
        titles << c.title;
    model.SetCustomColumns(titles);
    model.SetItems(std::move(items));
    model.sort(0, Qt::AscendingOrder);
    model.sort(ShellListModel::kShellColumns, Qt::AscendingOrder);
    textBytes = 0;
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = ShellListModel::kShellColumns; c < model.columnCount(); ++c)
            textBytes += static_cast<size_t>(model.index(r, c).data().toString().size());
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), load};
}

// The same bytes read plainly: the folder's names, and per drawing one opening for its size, its
// first bytes and its checksum region, and its store read whole by path.
double RawReadSeconds(const Folder &folder) {
    const auto start = std::chrono::steady_clock::now();
    size_t bytes = 0;
    DIR *dir = opendir(folder.temp.Path().c_str());
    while (const dirent *e = readdir(dir))
        bytes += std::strlen(e->d_name);
    closedir(dir);
    char buf[65536];
    for (const FolderFile &f : folder.files) {
        const int fd = open(f.path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd >= 0 && fstat(fd, &st) == 0) {
            bytes += static_cast<size_t>(std::max<ssize_t>(0, read(fd, buf, kAcadCodeLength)));
            const off_t region = st.st_size / 4 / 2 * 4;
            bytes += static_cast<size_t>(std::max<ssize_t>(0, pread(fd, buf, 2000, region)));
        }
        if (fd >= 0)
            close(fd);
        const int store = open(SidecarStorePath(f.path).c_str(), O_RDONLY | O_CLOEXEC);
        for (ssize_t n; store >= 0 && (n = read(store, buf, sizeof buf)) > 0;)
            bytes += static_cast<size_t>(n);
        if (store >= 0)
            close(store);
    }
    benchmark::DoNotOptimize(bytes);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_FolderChoiceOf10000Drawings(benchmark::State &state) {
    Folder &folder = TheFolder();
    RawReadSeconds(folder); // warm the page cache
    ChoiceTimes times;
    double raw = 0;
    size_t textBytes = 0;
    for (auto _ : state) {
        times = FolderChoiceSeconds(folder, textBytes);
        raw = RawReadSeconds(folder);
        state.SetIterationTime(times.choice);
    }
    state.counters["cell_chars"] = static_cast<double>(textBytes);
    state.counters["choice_s"] = times.choice;
    state.counters["load_s"] = times.load;
    state.counters["raw_read_s"] = raw;
    state.counters["ratio"] = raw > 0 ? times.choice / raw : 0;
    state.counters["load_ratio"] = raw > 0 ? times.load / raw : 0;
}
BENCHMARK(BM_FolderChoiceOf10000Drawings)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace wd

BENCHMARK_MAIN();
