#include "viewer/main/documents/doc_loading.h"

#include "platform/files/paths.h"
#include "platform/text/text.h"
#include "shared/time_store.h"
#include "viewer/main/thumbnails/dwg_release.h"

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

// LoadThisFile but for its lines: true when they are to be rebuilt (the entry was found or read).
// folder: the document's folder when open already, for its stamp; listed: FolderFile::listed.
bool LoadEntry(ViewerContext &ctx, const std::string &path, const OpenFolder *folder, bool listed = false) {
    DocCache &c = ctx.cache;
    ctx.CurrentDocLines.Clear();
    ctx.HistoryDocPath = path;
    if (FindDocNameInArray(c, path) >= 0)
        return true;
    // One opening of the document serves the store's read and the release.
    const std::optional<FileStamp> stamp =
        folder ? ReadFileStampIn(*folder, ExtractFileName(path), kAcadCodeLength, listed)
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
    try {
        for (const FolderFile &f : files) {
            if (ctx.common.ExtensionList.IndexOf("*" + LowerCase(ExtractFileExt(f.path))) >= 0) {
                const std::string dir = ExtractFileDir(f.path);
                if (folderPath != dir) {
                    folder = OpenFolder::Open(dir);
                    folderPath = dir;
                }
                built = built || last;
                last = LoadEntry(ctx, f.path, folder ? &*folder : nullptr, f.listed);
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
