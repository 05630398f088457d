/*
 * Builds the text of an AutoCAD script from a command template and a list of checked drawings, and
 * backs up and restores the drawings' logged time around the script's run. ScriptCandidates
 * narrows the checked files, ScriptDrawings keeps the .dwg and .dwt paths, ScriptListFromLines
 * turns the lines the user confirmed into the run list, and MakeScriptText repeats the template
 * once per path. BackupScriptDrawings is meant to run before the script and RestoreScriptDrawings
 * after it, over the same list, because the restore finds each backup by its path in the document
 * cache.
 */
#include "viewer/main/sheets/script_maker.h"

#include "platform/files/paths.h"
#include "platform/text/text.h"
#include "shared/doc_cache.h"
#include "shared/record_file.h"
#include "shared/time_store.h"
#include "viewer/main/core/viewer_context.h"

namespace wd {

std::vector<std::string> DefaultScriptTemplate() {
    return {"_open", "Filename", "_zoom", "_all", "_qsave", "_close"};
}

bool IsScriptPlaceholder(std::string_view line) {
    return SameText(line, "filename");
}

bool HasScriptPlaceholder(const std::vector<std::string> &templ) {
    for (const std::string &line : templ)
        if (IsScriptPlaceholder(line))
            return true;
    return false;
}

std::vector<std::string> ScriptCandidates(const StringList &checkedFiles, bool thisFolderOnly,
                                          std::string_view folder) {
    std::vector<std::string> candidates;
    // The folder is brought to UNC form with a trailing slash once, so it can be compared with the
    // folder part of each path in the same form; a file in a subfolder has a longer folder part
    // and does not match.
    const std::string wanted = IncludeTrailingSlash(UncForm(folder));
    // Walking from the last index down gives the candidates in reverse of the checked order:
    // checked files A, B, C give C, B, A.
    for (int i = checkedFiles.Count() - 1; i >= 0; --i) {
        const std::string &path = checkedFiles[i];
        if (!thisFolderOnly || SameText(ExtractFilePath(UncForm(path)), wanted))
            candidates.push_back(path);
    }
    return candidates;
}

std::vector<std::string> ScriptDrawings(const std::vector<std::string> &candidates) {
    std::vector<std::string> drawings;
    for (const std::string &path : candidates)
        if (MatchesMask(ExtractFileName(path), "*.dwg;*.dwt"))
            drawings.push_back(path);
    return drawings;
}

StringList ScriptListFromLines(const std::vector<std::string> &lines, std::vector<std::string> &leftOut) {
    StringList list(true);
    for (const std::string &line : lines) {
        // Blank lines are dropped before the quote test, so a line of spaces is neither listed nor
        // reported in leftOut.
        if (Trim(line).empty())
            continue;
        if (line.find('"') != std::string::npos || !IsPrintableText(line)) {
            leftOut.push_back(line);
            continue;
        }
        list.Add(line);
    }
    return list;
}

std::string MakeScriptText(const std::vector<std::string> &templ, const StringList &scriptFileList) {
    std::string text;
    // Paths are the outer loop and template lines the inner one: 2 paths and the 6-line default
    // template give 12 lines, and the 2nd line of each block of 6 is the quoted path.
    for (const std::string &path : scriptFileList.Lines())
        for (const std::string &line : templ)
            text += (IsScriptPlaceholder(line) ? "\"" + path + "\"" : line) + "\r\n";
    return text;
}

int BackupScriptDrawings(ViewerContext &ctx, const StringList &scriptFileList) {
    int read = 0;
    // ReadProps returns a count for each path, and the sum is the number the backup read.
    for (const std::string &path : scriptFileList.Lines())
        read += ReadProps(ctx.common, *ctx.streamStore, ctx.cache, path);
    // Each read makes its drawing current; the figures are the shown drawing's again.
    if (!ctx.HistoryDocPath.empty())
        FindDocNameInArray(ctx.cache, ctx.HistoryDocPath);
    return read;
}

int RestoreScriptDrawings(ViewerContext &ctx, SaltSource &salts, const StringList &scriptFileList) {
    int written = 0;
    for (const std::string &path : scriptFileList.Lines()) {
        const int index = FindDocNameInArray(ctx.cache, path);
        // A path that is not in the cache has no backup to write, and a store that still reads is
        // left as it is.
        if (index < 0 || ctx.streamStore->Read(path))
            continue;
        written += WriteProps(ctx.common, *ctx.streamStore, salts, ctx.cache, index);
    }
    return written;
}

} // namespace wd
