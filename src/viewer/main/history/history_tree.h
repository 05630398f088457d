// The history tree beside the hour grid: one node per user and day, one leaf per span, with day
// and overall totals; and its text export and print buffer. Plain data, no widgets.
#pragma once

#include "shared/history_line.h"

#include <string>
#include <vector>

namespace wd {

struct ViewerContext;

struct TreeNode {
    std::string text;
    bool expanded = false;
    std::vector<TreeNode> children;
};

struct LogTreeOptions {
    int tabIndex = 0;
    std::string tabText = "All Users";
    int firstDay = 0, lastDay = 0; // the calendar's range
    bool fullHistory = false;      // "Display Full History"
    int today = 0;
    int timeFormat = 0, precision = 2;
    bool rootExpanded = false;
};

// The tree of the items: days outside the calendar range left out unless fullHistory; only
// Active users, only the tab's user unless tab 0; each sibling list sorted by text once.
TreeNode CreateLogTree(const std::vector<THistory> &items, const ViewerContext &ctx, const LogTreeOptions &o);
// A span's leaf text ("Begin: ..."), with a leading space for a start before 13:00.
std::string SpanLeafText(double start, double end);

// "Save to Text...": the caption, every node below the root whose ancestors are all expanded
// (days indented 4, spans so that "Begin" starts in column 7), a final empty line.
std::vector<std::string> TreeTextLines(const std::string &caption, const TreeNode &root);
// "Print...": the caption, an empty line, the root, then the shown nodes (spans indented 4).
std::vector<std::string> TreePrintLines(const std::string &caption, const TreeNode &root);

// Two-column page layout of the tree print: each line's page, x and y in device pixels.
struct PrintedLine {
    int page = 0, x = 0, y = 0;
};
std::vector<PrintedLine> TreePrintLayout(int lineCount, int lineHeight, int pageWidth, int pageHeight,
                                         int dpiX, int dpiY);

} // namespace wd
