// The figures routine ("Get Custom"): everything the summary panel and the pie show, computed from
// the context without touching a widget; FiguresArea applies the result.
#pragma once

#include "viewer/main/core/viewer_context.h"
#include "viewer/main/documents/figures_logic.h"

#include <string>
#include <vector>

namespace wd {

// Why the figures are recomputed (the history display and the chart options ask for their causes).
enum class FiguresCause {
    FocusChange,
    FolderLoad,
    CheckChange,
    FilterChange,
    ChartOptions,
    TabChange,
    Refresh
};
enum class ChartTab { Document, Folder, FolderAndSubDirs, UsersEdit, UsersElapsed };

struct FiguresInputs {
    std::string folder;       // the viewed folder, no trailing '/'
    bool folderTotal = false; // "Folder Total:"
    bool includeSubDirs = false;
    std::string subFolderRoot; // set by "Include Sub-Dirs"
    bool allFolders = false;   // a virtual top is viewed
    TotalsFilter filter;
    int format = 0, precision = 2;
    ChartTab tab = ChartTab::Document;
    uint32_t defaultColor = 0xFF0000; // $00BBGGRR
    UserColor userColor;              // empty: the default colour for everyone
    IsActiveUser isActive;            // empty: everyone is active
};

struct FiguresResult {
    std::string docEdit, docTotal, docPercent;
    bool hasFolder = false, hasSub = false;
    FolderFigures folder, sub;
    std::vector<UserRow> users;
    int gridRows = 0; // rows the summary grid needs (the last user index + 1)
    std::vector<PieSlice> pie;
    std::string title0, title1;
};

FiguresResult ComputeFigures(const ViewerContext &ctx, const FiguresInputs &in);

} // namespace wd
