#include "timer/recent/matched_files.h"

#include "platform/files/paths.h"
#include "platform/text/text.h"
#include "timer/front/title_paths.h"

namespace wd {

std::string PreferSameName(const std::string &path, const std::vector<std::string> &preferred) {
    const std::string name = ExtractFileName(path);
    for (const std::string &p : preferred)
        if (!name.empty() && SameText(ExtractFileName(p), name))
            return p;
    return path;
}

void TRecentFiles::Add(const std::string &path, const std::string &parentTitle, const std::string &childTitle,
                       const StringList &extensions, StringList &recentDocs) {
    if (path.empty())
        return;
    TRecentFileRec r;
    r.ParentTitle = parentTitle;
    r.ChildTitle = childTitle;
    r.FileName = ExtractFileName(path);
    r.BaseName = DocBaseName(extensions, path);
    r.ShortBaseName = r.BaseName;
    r.LongPath = r.ShortPath = path;
    r.UncPath = r.ShortUncPath = UncForm(path);
    bool known = false;
    for (const TRecentFileRec &old : all_)
        known = known || SameText(old.LongPath, r.LongPath);
    if (!known)
        all_.push_back(r);
    if (recentDocs.IndexOf(r.UncPath) < 0)
        recentDocs.Add(r.UncPath);
}

std::string TRecentFiles::FindRecord(const std::string &name, const std::string &parentTitle,
                                     const std::string &childTitle, const StringList &extensions,
                                     const std::vector<std::string> &preferred) const {
    auto sameTitles = [&](const TRecentFileRec &r) {
        return r.ParentTitle == parentTitle && r.ChildTitle == childTitle;
    };
    for (auto it = all_.rbegin(); it != all_.rend(); ++it)
        if (sameTitles(*it) && SameText(it->UncPath, name))
            return it->UncPath;
    const std::string base = DocBaseName(extensions, name);
    for (auto it = all_.rbegin(); it != all_.rend(); ++it)
        if (sameTitles(*it) && SameText(it->BaseName, base))
            return PreferSameName(it->UncPath, preferred);
    return {};
}

RecentListMatch MatchRecentDocs(const StringList &recentDocs, const std::string &name,
                                const StringList &extensions, const std::vector<std::string> &preferred,
                                const std::function<int64_t(const std::string &)> &fileTime,
                                const std::function<std::string()> &fileNameInTitle) {
    if (recentDocs.Empty() || name.empty())
        return {};
    if (int i = recentDocs.IndexOf(name); i >= 0)
        return {recentDocs[i], "-2"};
    const std::string lower = LowerCase(name);
    const std::vector<std::string> &entries = recentDocs.Lines();
    std::string best;
    int64_t bestTime = 0;
    for (const std::string &e : entries) {
        if (!ContainsText(LowerCase(e), lower) || !ContainsText(lower, DocBaseName(extensions, e)))
            continue;
        int64_t t = fileTime(e);
        if (t > bestTime) {
            bestTime = t;
            best = e;
        }
    }
    if (!best.empty())
        return {PreferSameName(best, preferred), "-3"};
    // A file name that occurs in the name after its first character.
    auto inName = [&](const std::string &e, bool endsIt) {
        const std::string fn = LowerCase(ExtractFileName(e));
        size_t at = fn.empty() ? std::string::npos : FindText(lower, fn, 1);
        return at != std::string::npos && (!endsIt || EndsWithText(lower, fn));
    };
    std::string inTitle;
    bool titleRead = false;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (!inName(*it, true))
            continue;
        if (!titleRead) {
            inTitle = fileNameInTitle();
            titleRead = true;
        }
        if (ContainsText(inTitle, ExtractFileName(*it)))
            return {PreferSameName(*it, preferred), "-4"};
    }
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (inName(*it, false))
            return {PreferSameName(*it, preferred), "-5"};
    return {};
}

} // namespace wd
