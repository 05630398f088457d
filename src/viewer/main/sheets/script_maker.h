// The script maker: an AutoCAD script (.scr) that runs one command template over many checked
// drawings, and the backup of the drawings' logged time around the script's run.
#pragma once

#include "platform/settings/string_list.h"
#include "shared/line_cipher.h"

#include <string>
#include <string_view>
#include <vector>

namespace wd {

struct ViewerContext;

// Open, zoom to all, save, close.
std::vector<std::string> DefaultScriptTemplate();
// A whole line "filename" in any case stands for a drawing's path.
bool IsScriptPlaceholder(std::string_view line);
bool HasScriptPlaceholder(const std::vector<std::string> &templ);

// The checked files from the last to the first; with thisFolderOnly only those directly in
// folder (folders compared in UNC form, ignoring ASCII case).
std::vector<std::string> ScriptCandidates(const StringList &checkedFiles, bool thisFolderOnly,
                                          std::string_view folder);
// The drawings (.dwg, .dwt) among the candidates, in their order.
std::vector<std::string> ScriptDrawings(const std::vector<std::string> &candidates);

// The list the script runs over, from the lines of the script list dialog: sorted, each path once,
// blank lines dropped. A path with '"' or a control character cannot stand quoted in a script
// line: it is left out and named in leftOut.
StringList ScriptListFromLines(const std::vector<std::string> &lines, std::vector<std::string> &leftOut);
// For each path, the template with every placeholder line replaced by the quoted path; CR LF.
std::string MakeScriptText(const std::vector<std::string> &templ, const StringList &scriptFileList);

// Reads each drawing's store into the document cache (the backup); the number read.
int BackupScriptDrawings(ViewerContext &ctx, const StringList &scriptFileList);
// Writes the backup of each drawing whose store is missing now back into it; a store that
// survived the script is kept, as it may hold newer time. The number written.
int RestoreScriptDrawings(ViewerContext &ctx, SaltSource &salts, const StringList &scriptFileList);

} // namespace wd
