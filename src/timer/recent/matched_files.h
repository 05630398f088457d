// The documents already matched to a window (TRecentFiles) and the rules that find a document
// of RecentDocsList from a name. Plain values in, plain values out: the caller owns the list and
// the tick state.
#pragma once

#include "platform/settings/string_list.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wd {

// Short 8.3 names do not exist here: the short forms equal the long ones.
struct TRecentFileRec {
    std::string ParentTitle, ChildTitle; // the tick's titles when the record was made
    std::string FileName, BaseName, ShortBaseName;
    std::string ShortPath, LongPath, ShortUncPath, UncPath;
};

class TRecentFiles {
public:
    // Records the path seen in these titles; one record per path (two files of one name in two
    // folders are two records). The path goes into recentDocs too. Nothing for an empty path.
    void Add(const std::string &path, const std::string &parentTitle, const std::string &childTitle,
             const StringList &extensions, StringList &recentDocs);
    // Loc 3CCC / 4DDD: from the newest record back, one made under these titles whose path equals
    // the name, else whose base name equals the name's. Among records of one file name, one whose
    // path is in preferred wins. Empty when none.
    std::string FindRecord(const std::string &name, const std::string &parentTitle,
                           const std::string &childTitle, const StringList &extensions,
                           const std::vector<std::string> &preferred) const;
    const std::vector<TRecentFileRec> &AllRecentDocs() const { return all_; }

private:
    std::vector<TRecentFileRec> all_;
};

// What a rule of FindInRecentDocsList found: the entry and the rule's number ("-2" to "-5").
struct RecentListMatch {
    std::string Path;
    std::string Rule;
};

// Rules 2 to 5 of FindInRecentDocsList over the list (rule 1, a file not yet listed, is the
// caller's). fileTime gives a file's time for rule 3 (the list's own visit time or the file's
// modification time); fileNameInTitle the title search of rule 4. Among entries of the same file
// name, a preferred path (named by the process in front) wins over the rule's own pick.
RecentListMatch MatchRecentDocs(const StringList &recentDocs, const std::string &name,
                                const StringList &extensions, const std::vector<std::string> &preferred,
                                const std::function<int64_t(const std::string &)> &fileTime,
                                const std::function<std::string()> &fileNameInTitle);

// The preferred path of the same file name as path, else path.
std::string PreferSameName(const std::string &path, const std::vector<std::string> &preferred);

} // namespace wd
