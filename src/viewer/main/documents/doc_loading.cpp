#include "viewer/main/documents/doc_loading.h"

#include "platform/files/paths.h"
#include "platform/text/text.h"
#include "shared/time_store.h"
#include "viewer/main/thumbnails/dwg_release.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <future>
#include <system_error>
#include <thread>

namespace wd {

void BuildDocLines(ViewerContext &ctx, int row) {
    ctx.CurrentDocLines = StringList(true);
    if (row < 0 || static_cast<size_t>(row) >= ctx.cache.AllDocsArray.size())
        return;
    const TDocAndUsers &entry = ctx.cache.AllDocsArray[static_cast<size_t>(row)];
    const std::string &p = ctx.common.settings.LinePrefix;
    ctx.CurrentDocLines.Add(p + "00=" + entry.Doc.FullPath);
    // The cache keeps no first-recorded name; the current path stands in.
    ctx.CurrentDocLines.Add(p + "01?OrigName=" + entry.Doc.FullPath);
    for (const TUserData &u : entry.Users)
        ctx.CurrentDocLines.Add(p + "02?" + u.Name + "=" + std::to_string(u.EditSeconds) + "|" +
                                std::to_string(u.ElapsedSeconds) + "***");
    for (const std::string &line : entry.DayLines)
        ctx.CurrentDocLines.Add(line);
    ctx.CurrentDocLines.Add(p + "99");
}

void CreateDummy(ViewerContext &ctx, const std::string &path) {
    DocCache &c = ctx.cache;
    c.DocXData.Users.assign(1, TUserData{});
    TDocData doc;
    SetDocPathFields(path, doc);
    c.DocXData.Doc = doc;
    c.CurrentDoc = doc;
    StoreDocEntry(c, doc, {TUserData{}}, {std::string()});
    if (c.CurrentDocIndex >= 0) {
        TDocAndUsers &entry = c.AllDocsArray[static_cast<size_t>(c.CurrentDocIndex)];
        entry.EditSeconds = 0;
        entry.ElapsedSeconds = 0;
    }
}

namespace {

// A drawing's stamp read ahead of its load.
struct StampAhead {
    bool read = false;
    std::optional<FileStamp> stamp;
};

// From files[from] on, the stamps of the drawings in folder (whose path is dir) that are still to
// be loaded: on a few threads for a large folder, each filling its own slots in listing order.
// An unreadable drawing gives no stamp, as its read in turn would.
constexpr size_t kStampsAheadFrom = 256;
constexpr unsigned kStampThreads = 4;
std::vector<StampAhead> ReadStampsAhead(const ViewerContext &ctx, const std::vector<FolderFile> &files,
                                        size_t from, const OpenFolder &folder, const std::string &dir,
                                        const std::function<bool(const FolderFile &)> &monitored) {
    std::vector<size_t> wanted;
    for (size_t i = from; i < files.size(); ++i)
        if (monitored(files[i]) && ExtractFileDir(files[i].path) == dir &&
            FindDocIndex(ctx.cache, files[i].path) < 0)
            wanted.push_back(i);
    std::vector<StampAhead> ahead(files.size() - from);
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kStampThreads);
    if (wanted.size() < kStampsAheadFrom || threads < 2)
        return ahead;
    auto readSome = [&](size_t first, size_t end) {
        for (size_t w = first; w < end; ++w) {
            const FolderFile &f = files[wanted[w]];
            StampAhead &slot = ahead[wanted[w] - from];
            slot.stamp = ReadFileStampIn(folder, ExtractFileName(f.path), kAcadCodeLength, f.listed);
            slot.read = true;
        }
    };
    std::vector<std::future<void>> work;
    const size_t share = (wanted.size() + threads - 1) / threads;
    size_t given = share; // this thread reads [0, share) and what no other thread could take
    for (; given < wanted.size(); given += share) {
        try {
            work.push_back(
                std::async(std::launch::async, readSome, given, std::min(wanted.size(), given + share)));
        } catch (const std::system_error &) {
            break; // no thread to be had
        }
    }
    std::exception_ptr failed;
    try {
        readSome(0, std::min(wanted.size(), share));
        readSome(std::min(wanted.size(), given), wanted.size());
    } catch (...) {
        failed = std::current_exception();
    }
    for (std::future<void> &w : work) {
        try {
            w.get();
        } catch (...) {
            failed = failed ? failed : std::current_exception();
        }
    }
    if (failed)
        std::rethrow_exception(failed);
    return ahead;
}

// LoadThisFile but for its lines: true when they are to be rebuilt (the entry was found or read).
// folder: the document's folder when open already, for its stamp; listed: FolderFile::listed;
// ahead: its stamp when read already.
bool LoadEntry(ViewerContext &ctx, const std::string &path, const OpenFolder *folder, bool listed = false,
               StampAhead *ahead = nullptr) {
    DocCache &c = ctx.cache;
    ctx.CurrentDocLines.Clear();
    ctx.HistoryDocPath = path;
    if (FindDocNameInArray(c, path) >= 0)
        return true;
    // One opening of the document serves the store's read and the release.
    const std::optional<FileStamp> stamp =
        ahead && ahead->read ? std::move(ahead->stamp)
        : folder             ? ReadFileStampIn(*folder, ExtractFileName(path), kAcadCodeLength, listed)
                             : ReadFileStamp(path, kAcadCodeLength);
    const bool read = ReadProps(ctx.common, *ctx.streamStore, c, path, stamp);
    if (c.PurgeApplied)
        ctx.PurgedOnLoad.Add(path);
    if (!read)
        CreateDummy(ctx, path);
    // First load only: the drawing's release.
    if (c.CurrentDocIndex >= 0)
        c.AllDocsArray[static_cast<size_t>(c.CurrentDocIndex)].DwgVersion =
            stamp ? AcadReleaseOf(path, stamp->head) : std::string();
    return read && c.CurrentDocIndex >= 0;
}

} // namespace

void LoadThisFile(ViewerContext &ctx, const std::string &path) {
    if (LoadEntry(ctx, path, nullptr))
        BuildDocLines(ctx, ctx.cache.CurrentDocIndex);
}

int LoadFolderDocuments(ViewerContext &ctx, const std::vector<FolderFile> &files) {
    const HeldStoreFolders held(*ctx.streamStore);
    // The documents' folder is opened once per folder; only the last document's lines are kept,
    // so only they are built.
    std::optional<std::string> folderPath;
    std::optional<OpenFolder> folder;
    bool built = false, last = false;
    int loaded = 0;
    auto buildLast = [&] {
        if (last)
            BuildDocLines(ctx, ctx.cache.CurrentDocIndex);
        else if (built)
            ctx.CurrentDocLines = StringList(true);
    };
    const auto monitored = [&](const FolderFile &f) {
        return ctx.common.ExtensionList.IndexOf("*" + LowerCase(ExtractFileExt(f.path))) >= 0;
    };
    std::vector<StampAhead> ahead;
    size_t aheadFrom = 0;
    try {
        for (size_t i = 0; i < files.size(); ++i) {
            const FolderFile &f = files[i];
            if (monitored(f)) {
                const std::string dir = ExtractFileDir(f.path);
                if (folderPath != dir) {
                    folder = OpenFolder::Open(dir);
                    folderPath = dir;
                    ahead = folder ? ReadStampsAhead(ctx, files, i, *folder, dir, monitored)
                                   : std::vector<StampAhead>();
                    aheadFrom = i;
                }
                built = built || last;
                StampAhead *stamp = i - aheadFrom < ahead.size() ? &ahead[i - aheadFrom] : nullptr;
                last = LoadEntry(ctx, f.path, folder ? &*folder : nullptr, f.listed, stamp);
                ++loaded;
            }
            if (f.checked)
                ctx.CheckedFiles.Add(f.path);
        }
    } catch (...) {
        // The document that failed had its lines cleared.
        built = built || last;
        last = false;
        buildLast();
        throw;
    }
    buildLast();
    return loaded;
}

} // namespace wd
