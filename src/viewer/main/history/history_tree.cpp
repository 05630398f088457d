/*
 * Builds the history tree as plain data: a root carrying the range and grand total, one node per
 * user and day with its day total, and one leaf per timed span, each sibling list then sorted.
 * Turns the tree into lines for a text file or for printing, both walking only nodes whose
 * ancestors are expanded, and lays out printed lines in two columns per page.
 */
#include "viewer/main/history/history_tree.h"

#include "platform/text/format.h"
#include "platform/text/text.h"
#include "platform/time/datetime.h"
#include "viewer/main/core/viewer_context.h"
#include "viewer/main/documents/figures_logic.h"
#include "viewer/main/documents/history_logic.h"

#include <algorithm>
#include <optional>

namespace wd {

namespace {
// Times are fractions of a day, so 13/24 is 13:00.
constexpr double kOnePm = 13.0 / 24;

// stable_sort keeps siblings with equal text in insertion order; recursion sorts every level.
void SortSiblings(TreeNode &node) {
    std::stable_sort(node.children.begin(), node.children.end(),
                     [](const TreeNode &a, const TreeNode &b) { return CompareText(a.text, b.text) < 0; });
    for (TreeNode &c : node.children)
        SortSiblings(c);
}

// Nodes below the root whose ancestors are all expanded, with their depth (1 day, 2 span).
template <typename Visit> void ShownNodes(const TreeNode &node, int depth, const Visit &visit) {
    // A node's own expanded flag gates its children; the root itself is never visited.
    if (!node.expanded)
        return;
    for (const TreeNode &c : node.children) {
        visit(c, depth + 1);
        ShownNodes(c, depth + 1, visit);
    }
}
} // namespace

std::string SpanLeafText(double start, double end) {
    const std::string text = "Begin: " + FormatDateTime("hh:nn:ss am/pm", start) +
                             "  -  End: " + FormatDateTime("hh:nn:ss am/pm", end) +
                             " - Time Elapsed: " + FormatDateTime("hh:nn:ss", end - start);
    // A start of 0.375 (09:00) is below 0.5417, so its text gets the leading space.
    return start < kOnePm ? " " + text : text;
}

TreeNode CreateLogTree(const std::vector<THistory> &items, const ViewerContext &ctx,
                       const LogTreeOptions &o) {
    TreeNode root;
    root.text = o.tabText;
    if (o.fullHistory) {
        int first = o.today, last = 0;
        for (const THistory &h : items)
            if (const std::optional<int> d = HistoryDay(h)) {
                first = std::min(first, *d);
                last = std::max(last, *d);
            }
        // last stays 0 when no item has a day, and then no range is added.
        if (last > 0)
            root.text += "  From: " + ShortDateText(first) + " To: " + ShortDateText(last);
    } else {
        root.text += "  From: " + ShortDateText(o.firstDay) + " To: " + ShortDateText(o.lastDay);
    }
    double grand = 0;
    for (const THistory &h : items) {
        const std::optional<int> day = HistoryDay(h);
        // Skipped: items with no day or no segments, and in range mode days outside
        // firstDay..lastDay inclusive.
        if (!day || h.Segments.empty() || (!o.fullHistory && (*day < o.firstDay || *day > o.lastDay)))
            continue;
        if (!IsUserActive(ctx, h.User) || !TabShowsUser(o.tabIndex, o.tabText, h.User))
            continue;
        TreeNode dayNode;
        for (const std::string &seg : h.Segments) {
            const std::optional<std::pair<double, double>> t = SpanTimes(seg);
            if (!t || t->second - t->first <= 0)
                continue;
            dayNode.children.push_back({SpanLeafText(t->first, t->second), false, {}});
        }
        // The day total comes from CoveredDayPart over all segments, not from adding the leaves,
        // so skipped or unreadable spans do not change how it is computed.
        const double total = CoveredDayPart(h.Segments);
        dayNode.text =
            h.User + "  " + ShortDateText(*day) + "    Day Total Time: " + FormatDateTime("hh:nn:ss", total);
        grand += total;
        root.children.push_back(std::move(dayNode));
    }
    // grand is in days: 0.5 becomes 43200 seconds, and with timeFormat 1 the text adds " (12.00
    // Hours)".
    const long long seconds = Round(grand * 86400);
    root.text += "  Total Time: " + SecToTime(seconds, o.timeFormat, o.precision);
    if (o.timeFormat == 1)
        root.text += " (" + FormatFloat("0.00", seconds / 3600.0) + " Hours)";
    root.expanded = o.rootExpanded;
    SortSiblings(root);
    return root;
}

std::vector<std::string> TreeTextLines(const std::string &caption, const TreeNode &root) {
    std::vector<std::string> lines{caption};
    // A leaf with the leading space (" Begin...") fails the "Begin" test and gets 5 spaces, one
    // without gets 6, so "Begin" starts in column 7 either way.
    ShownNodes(root, 0, [&lines](const TreeNode &n, int depth) {
        if (depth == 1)
            lines.push_back("    " + n.text);
        else if (StartsWithText(n.text, "Begin"))
            lines.push_back("      " + n.text);
        else
            lines.push_back("     " + n.text);
    });
    lines.emplace_back();
    return lines;
}

std::vector<std::string> TreePrintLines(const std::string &caption, const TreeNode &root) {
    // Unlike the text export, the root's own text is printed.
    std::vector<std::string> lines{caption, "", root.text};
    ShownNodes(root, 0, [&lines](const TreeNode &n, int depth) {
        lines.push_back(depth == 2 ? "    " + n.text : n.text);
    });
    return lines;
}

std::vector<PrintedLine> TreePrintLayout(int lineCount, int lineHeight, int pageWidth, int pageHeight,
                                         int dpiX, int dpiY) {
    std::vector<PrintedLine> out;
    // Margins scale with resolution: at 600 dpi top is 450 and left 300, and the second column
    // starts at pageWidth/2 + 60.
    const int top = dpiY * 3 / 4, left = dpiX / 2;
    const int secondColumn = pageWidth / 2 + left / 5;
    const int bottom = pageHeight - top;
    // A zero or negative line height would never move y, so it is raised to 1.
    lineHeight = std::max(1, lineHeight);
    int page = 0, y = top;
    bool second = false;
    for (int i = 0; i < lineCount; ++i) {
        out.push_back({page, second ? secondColumn : left, y});
        y += lineHeight;
        // Once y passes bottom, the next line moves from the first column to the second on the
        // same page, or from the second to the first column of the next page.
        if (y > bottom) {
            page += second ? 1 : 0;
            second = !second;
            y = top;
        }
    }
    return out;
}

} // namespace wd
