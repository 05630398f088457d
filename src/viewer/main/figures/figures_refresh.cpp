/*
 * Works out everything the summary panel and the pie show, from the cache and the panel's inputs.
 * It first computes the folder totals, and the sub-folder totals too when both are asked for. It
 * then builds the pie and its titles for the selected chart tab. Last come the current document's
 * times and its user rows.
 */
#include "viewer/main/figures/figures_refresh.h"

namespace wd {

FiguresResult ComputeFigures(const ViewerContext &ctx, const FiguresInputs &in) {
    FiguresResult r;
    const auto everyone = [](const std::string &) { return true; };
    // An empty predicate is replaced by one that accepts every name, so UserRows always gets
    // something it can call.
    const IsActiveUser active = in.isActive ? in.isActive : IsActiveUser(everyone);
    if (in.folderTotal) {
        r.hasFolder = true;
        r.folder = FolderTotals(ctx.cache, in.folder, in.filter, in.format, in.precision);
        if (in.includeSubDirs) {
            r.hasSub = true;
            // With no sub-folder root set, the sub-folder totals start from the viewed folder
            // itself.
            r.sub = SubFolderTotals(ctx.cache, in.subFolderRoot.empty() ? in.folder : in.subFolderRoot,
                                    in.allFolders, in.filter, in.format, in.precision);
        }
    }
    // An index out of range, such as -1, gives a null entry. The document figures then stay empty,
    // and the Document and Users tabs get no pie.
    const int doc = ctx.cache.CurrentDocIndex;
    const TDocAndUsers *entry = doc >= 0 && doc < static_cast<int>(ctx.cache.AllDocsArray.size())
                                    ? &ctx.cache.AllDocsArray[static_cast<size_t>(doc)]
                                    : nullptr;
    // Leaves the pie and the titles empty when either time is zero or negative. Otherwise title0
    // carries the elapsed time and title1 the edit time, each with the prefix given in what.
    const auto pie = [&](int64_t edit, int64_t elapsed, const char *what) {
        if (edit <= 0 || elapsed <= 0)
            return;
        r.title0 = std::string(what) + " Elapsed Time - " + SecToTime(elapsed, in.format, in.precision);
        r.title1 = std::string(what) + " Edit Time - " + SecToTime(edit, in.format, in.precision);
        r.pie = EditIdlePie(static_cast<double>(edit), static_cast<double>(elapsed), in.defaultColor);
    };
    switch (in.tab) {
    case ChartTab::Folder:
        // The folder tabs draw only from totals computed above, so with Folder Total off they show
        // no pie.
        if (r.hasFolder)
            pie(r.folder.edit, r.folder.elapsed, "Folder");
        break;
    case ChartTab::FolderAndSubDirs:
        if (r.hasSub)
            pie(r.sub.edit, r.sub.elapsed, "Folder");
        break;
    case ChartTab::Document:
        if (entry)
            pie(entry->EditSeconds, entry->ElapsedSeconds, "Document");
        break;
    case ChartTab::UsersEdit:
    case ChartTab::UsersElapsed:
        if (entry) {
            const bool elapsed = in.tab == ChartTab::UsersElapsed;
            const uint32_t fallback = in.defaultColor;
            // With no colour function given, every user gets the default colour.
            const UserColor color =
                in.userColor ? in.userColor : UserColor([fallback](const std::string &) { return fallback; });
            r.pie = UsersPie(*entry, elapsed, color);
            r.title0 =
                std::string(elapsed ? "Elapsed Time - " : "Edit Time - ") +
                SecToTime(elapsed ? entry->ElapsedSeconds : entry->EditSeconds, in.format, in.precision);
        }
        break;
    }
    // With no document, the result keeps any folder figures but has empty document texts, no users
    // and gridRows 0.
    if (!entry)
        return r;
    r.docEdit = SecToTime(entry->EditSeconds, in.format, in.precision);
    r.docTotal = SecToTime(entry->ElapsedSeconds, in.format, in.precision);
    // Passes both times in minutes, elapsed first and edit second.
    r.docPercent = PercentText(entry->ElapsedSeconds / 60.0, entry->EditSeconds / 60.0);
    r.users = UserRows(*entry, active, in.format, in.precision);
    // One more than the user count. ApplyFigures grows the grid to this value minus one.
    r.gridRows = static_cast<int>(entry->Users.size()) + 1;
    return r;
}

} // namespace wd
