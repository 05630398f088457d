/*
 * Turns MIME suffixes into known extensions, filters them by a letter, and keeps the monitored
 * list sorted as extensions are added or browsed. The known list that KnownExtensionsFrom builds
 * is what IsKnownExtension binary-searches, so any known list handed around here must stay sorted
 * and lower case.
 */
#include "viewer/options/file_types.h"

#include "platform/files/paths.h"
#include "platform/text/text.h"
#include "viewer/main/core/viewer_context.h"

#include <QMimeDatabase>

#include <algorithm>

namespace wd {

namespace {

void SortByExt(std::vector<MonitoredExt> &exts) {
    std::stable_sort(exts.begin(), exts.end(), [](const MonitoredExt &a, const MonitoredExt &b) {
        return CompareText(a.ext, b.ext) < 0;
    });
}

} // namespace

std::vector<std::string> KnownExtensionsFrom(const std::vector<std::string> &suffixes) {
    std::vector<std::string> out;
    for (const std::string &s : suffixes)
        if (!s.empty() && IsStorableName(s))
            out.push_back("." + LowerCase(s));
    // Sorting must come before unique, which only drops adjacent repeats. For example, {"TXT",
    // "txt", ""} ends as {".txt"}.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::vector<std::string> SystemKnownExtensions() {
    std::vector<std::string> suffixes;
    for (const QMimeType &type : QMimeDatabase().allMimeTypes())
        for (const QString &suffix : type.suffixes())
            suffixes.push_back(suffix.toStdString());
    return KnownExtensionsFrom(suffixes);
}

bool IsKnownExtension(const std::vector<std::string> &known, std::string_view ext) {
    return std::binary_search(known.begin(), known.end(), LowerCase(ext));
}

std::string FilterLetter(int spinValue) {
    if (spinValue < 0 || spinValue >= 26)
        return {};
    // Spin value 0 gives "z", 3 gives "w" and 25 gives "a". 26, the spin's top, gives no filter.
    return std::string(1, static_cast<char>('z' - spinValue));
}

std::vector<std::string> FilterKnownExtensions(const std::vector<std::string> &known,
                                               std::string_view letter) {
    if (letter.empty())
        return known;
    const std::string needle = "." + LowerCase(letter);
    std::vector<std::string> out;
    // The needle can match after any dot, so with letter "g" both ".gif" and ".tar.gz" pass.
    for (const std::string &e : known)
        if (e.find(needle) != std::string::npos)
            out.push_back(e);
    return out;
}

std::vector<MonitoredExt> MonitoredExtensionsOf(const ViewerContext &ctx) {
    std::vector<MonitoredExt> exts;
    for (const TExtRecord &r : ctx.ExtRecords)
        exts.push_back({r.Ext, r.Enabled});
    // A stable sort, so entries that CompareText ranks equal keep the table's order.
    SortByExt(exts);
    return exts;
}

void AddMonitoredExtensions(ViewerContext &ctx, std::vector<MonitoredExt> &exts,
                            const std::vector<std::string> &picked) {
    if (picked.empty())
        return;
    for (const std::string &e : picked)
        exts.push_back({LowerCase(e), true});
    SortByExt(exts);
    // The viewer takes the whole list at once. An empty pick returns earlier and changes nothing,
    // not even the flag.
    TakeMonitoredExtensions(ctx, exts);
    ctx.ExtensionsChanged = true;
}

BrowsedExtension BrowseExtension(std::string_view fileName, const std::vector<std::string> &known) {
    const std::string ext = LowerCase(ExtractFileExt(ExtractFileName(fileName)));
    // .exe is tested before anything else, so a program file is always sent to the Applications
    // tab.
    if (ext == ".exe")
        return {BrowseOutcome::IsProgram, ext, "Load Programs in Applications Tab."};
    // A size under 2 means there is no extension or only the dot. For example, "notes.TXT" gives
    // ".txt" and goes on to the known test.
    if (ext.size() < 2 || !IsStorableName(ext))
        return {BrowseOutcome::Refused, ext, "The file has no extension to monitor."};
    if (IsKnownExtension(known, ext))
        return {BrowseOutcome::AlreadyKnown, ext, "Already Listed in Right Panel."};
    return {BrowseOutcome::Added, ext, ""};
}

} // namespace wd
