#include "viewer/main/thumbnails/thumbnailers.h"

#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/files/trusted_file.h"
#include "platform/programs/child_process.h"
#include "platform/programs/desktop_entries.h"
#include "platform/session/temp_folder.h"
#include "platform/text/text.h"
#include "viewer/main/thumbnails/dwg_preview.h"
#include "viewer/main/thumbnails/thumbnail_cache.h"

#include <QMimeDatabase>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace wd {

namespace {

// Enough of a file for the content rules of the MIME database.
constexpr size_t kMimeSniffBytes = 4096;

std::vector<std::string> EntryNames(const std::string &folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (EndsWithText(it->path().filename().string(), ".thumbnailer"))
            names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string CanonicalMimeName(const QMimeDatabase &db, const std::string &name) {
    const QMimeType type = db.mimeTypeForName(QString::fromStdString(name));
    return type.isValid() ? type.name().toStdString() : name;
}

} // namespace

Thumbnailers ReadThumbnailers(const std::vector<std::string> &dataDirs, const std::string &searchPath) {
    const QMimeDatabase db;
    Thumbnailers table;
    std::set<std::string> seen;
    for (const std::string &dir : dataDirs) {
        const std::string folder = JoinPath(dir, "thumbnailers");
        for (const std::string &name : EntryNames(folder)) {
            const std::string entry = JoinPath(folder, name);
            // An entry someone else could have put or changed is not there at all (it hides
            // nothing), and neither is one whose program someone else could change.
            if (!OnlyOwnerCanChange(entry))
                continue;
            std::optional<DesktopEntry> e = ReadDesktopEntry(entry, "Thumbnailer Entry");
            // Only the program is wanted here: any field values do.
            std::optional<std::vector<std::string>> args =
                e ? SplitExec(e->Exec, {{'i', "i"}, {'o', "o"}, {'s', "s"}, {'u', "u"}}) : std::nullopt;
            std::optional<std::string> program = args ? FindProgram(args->front(), searchPath) : std::nullopt;
            if ((program && !OnlyOwnerCanChange(*program)) || !seen.insert(name).second)
                continue;
            if (!e || e->Exec.empty() || (!e->TryExec.empty() && !FindProgram(e->TryExec, searchPath)) ||
                !program)
                continue;
            for (const std::string &type : e->MimeType)
                table.emplace(CanonicalMimeName(db, type), Thumbnailer{entry, *program, e->Exec});
        }
    }
    return table;
}

Thumbnailers DesktopThumbnailers() {
    return ReadThumbnailers(XdgDataDirs(), ProgramSearchPath());
}

std::string MimeTypeOf(const std::string &path) {
    UniqueFd fd = OpenRegularFile(path);
    struct stat st {};
    if (fd.Get() < 0 || fstat(fd.Get(), &st) != 0)
        return {};
    std::string head;
    const size_t want = std::min(kMimeSniffBytes, static_cast<size_t>(std::max<off_t>(st.st_size, 0)));
    if (want > 0 && !ReadAt(fd.Get(), 0, want, head))
        return {};
    return QMimeDatabase()
        .mimeTypeForFileNameAndData(QString::fromStdString(ExtractFileName(path)),
                                    QByteArray::fromStdString(head))
        .name()
        .toStdString();
}

QImage MakeDesktopThumbnail(const std::string &path, const Thumbnailers &thumbnailers,
                            const std::function<bool()> &stop, std::chrono::milliseconds timeLimit) {
    // An absolute path never starts with '-', so no thumbnailer takes it for an option.
    const std::optional<ThumbnailKey> key = KeyOfFile(path);
    if (thumbnailers.empty() || path.empty() || path[0] != '/' || !key)
        return {};
    const auto found = thumbnailers.find(MimeTypeOf(path));
    if (found == thumbnailers.end() || ThumbnailFailedBefore(*key))
        return {};
    const Thumbnailer &t = found->second;
    PrivateTempFolder temp("wendrakeview-thumbnail-");
    if (temp.Path().empty())
        return {};
    const std::string output = JoinPath(temp.Path(), "thumbnail.png");
    const std::optional<std::vector<std::string>> args = SplitExec(
        t.exec, {{'i', path}, {'o', output}, {'s', std::to_string(kLargeThumbnailSize)}, {'u', key->uri}});
    if (!args)
        return {};
    const ProgramRun run = RunProgram(t.program, *args, timeLimit, stop);
    // A thumbnailer removed since the table was read, one stopped, or one that ran out of time (a
    // busy machine, a slow mount) says nothing of the file: the next listing tries again.
    if (!run.started || run.stopped || run.timedOut)
        return {};
    QImage image = run.Succeeded() ? ReadBoundedImageFile(output) : QImage();
    if (image.isNull()) {
        StoreThumbnailFailure(*key);
        return {};
    }
    return StoreThumbnail(*key, image);
}

} // namespace wd
