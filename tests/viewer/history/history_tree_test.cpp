/*
 * Tests CreateLogTree, which turns per-user, per-day history items into a tree: a root with
 * totals, one node per user and day, and one leaf per span. Options filter the items by day range,
 * active users and the selected tab. TreeTextLines and TreePrintLines flatten only the nodes that
 * are shown, and TreePrintLayout places the printed lines in two columns per page. One setup of
 * three users and five items serves all the tests.
 */
#include "viewer/main/history/history_tree.h"

#include "platform/text/format.h"
#include "platform/text/text.h"
#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "viewer/main/core/viewer_context.h"
#include "viewer/main/documents/figures_logic.h"
#include "viewer/viewer_fixture.h"

#include <gtest/gtest.h>

namespace wd {
namespace {

using test::HistoryItem;

// Cy is inactive, and the items include a day outside the range 46001 to 46003, a day with no
// spans, and a span whose begin and end are equal.
struct TreeSetup {
    TreeSetup() : ctx(clock, prompter) {
        for (const char *l : {"Al Begin=Active|1|8|40|", "Bo=Active|1|8|40|", "Cy=Inactive|1|8|40|"})
            ctx.UserLines.Add(l);
        GetUserProps(ctx);
        o.firstDay = 46001;
        o.lastDay = 46003;
        o.today = 46100;
        o.rootExpanded = true;
    }
    FakeClock clock;
    FakePrompter prompter;
    ViewerContext ctx;
    LogTreeOptions o;
    std::vector<THistory> items = {
        HistoryItem("Bo", 46002, {"(.5625-.6250)", "(.3750-.4167)", "(.5208-.5417)", "(.4000-.4000)"}),
        HistoryItem("Al Begin", 46003, {"(.3750-.5000)"}),
        HistoryItem("Cy", 46002, {"(.3750-.5000)"}),
        HistoryItem("Bo", 46010, {"(.3750-.5000)"}),
        HistoryItem("Bo", 46001, {}),
    };
};

TEST(HistoryTree, LeavesDaysAndTotals) {
    TreeSetup s;
    const TreeNode root = CreateLogTree(s.items, s.ctx, s.o);
    EXPECT_EQ(root.text,
              "All Users  From: " + ShortDateText(46001) + " To: " + ShortDateText(46003) +
                  "  Total Time: " + SecToTime(Round((.0625 + .0417 + .0209 + .125) * 86400), 0, 2));
    ASSERT_EQ(root.children.size(), 2u); // Cy inactive, day 46010 outside, an item without spans
    EXPECT_EQ(root.children[0].text, "Al Begin  " + ShortDateText(46003) + "    Day Total Time: 03:00:00");
    const TreeNode &bo = root.children[1];
    ASSERT_EQ(bo.children.size(), 3u); // the empty span adds nothing
    // Spans come out in begin order whatever their order in the item. Clock times drop fractions
    // of a second: .4167 * 86400 = 36002.88 s is shown as 10:00:02.
    EXPECT_EQ(bo.children[0].text, " Begin: 09:00:00 am  -  End: 10:00:02 am - Time Elapsed: 01:00:02");
    EXPECT_EQ(bo.children[1].text, " Begin: 12:29:57 pm  -  End: 01:00:02 pm - Time Elapsed: 00:30:05");
    EXPECT_EQ(bo.children[2].text, "Begin: 01:30:00 pm  -  End: 03:00:00 pm - Time Elapsed: 01:30:00");
}

// With the full history, the day range no longer filters, so Bo's day 46010 appears and the root's
// "To" date moves to it. The tab limits the tree to Bo.
TEST(HistoryTree, FullHistoryDaysFormatAndTab) {
    TreeSetup s;
    s.o.fullHistory = true;
    s.o.timeFormat = 1;
    s.o.tabIndex = 1;
    s.o.tabText = "Bo";
    const TreeNode root = CreateLogTree(s.items, s.ctx, s.o);
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_EQ(root.children[0].text.substr(0, 4), "Bo  ");
    // Day nodes sort by their text: "1/10/..." before "1/3/..." is what the text order gives.
    EXPECT_LT(CompareText(root.children[0].text, root.children[1].text), 0);
    // The seconds match the previous test: Bo's 46010 span is .125, the same as the Al Begin span
    // it replaces in the sum.
    const long long seconds = Round((.0625 + .0417 + .0209 + .125) * 86400);
    EXPECT_EQ(root.text, "Bo  From: " + ShortDateText(46001) + " To: " + ShortDateText(46010) +
                             "  Total Time: " + SecToTime(seconds, 1, 2) + " (" +
                             FormatFloat("0.00", seconds / 3600.0) + " Hours)");
}

// Only expanded nodes add their children. The text export leaves out the root line, which the
// print buffer includes after the path and a blank line.
TEST(HistoryTree, TextExportAndPrintBufferTakeShownNodes) {
    TreeSetup s;
    TreeNode root = CreateLogTree(s.items, s.ctx, s.o);
    root.children[1].expanded = true; // Bo's day open, Al Begin's closed
    const std::vector<std::string> text = TreeTextLines("/d/a.dwg", root);
    ASSERT_EQ(text.size(), 7u);
    EXPECT_EQ(text[0], "/d/a.dwg");
    EXPECT_EQ(text[1], "    " + root.children[0].text); // "Al Begin" is a day, not a span
    // Span lines put "Begin" at column 6 whether or not the node text starts with a space.
    EXPECT_EQ(text[3].find("Begin"), 6u);
    EXPECT_EQ(text[5].find("Begin"), 6u);
    EXPECT_EQ(text[6], "");
    const std::vector<std::string> print = TreePrintLines("/d/a.dwg", root);
    EXPECT_EQ(print.size(), 8u);
    EXPECT_EQ(print[2], root.text);
    EXPECT_EQ(print[4], root.children[1].text);
    EXPECT_EQ(print[5], "    " + root.children[1].children[0].text);
    // A folded root hides every node beneath it.
    root.expanded = false;
    EXPECT_EQ(TreeTextLines("c", root), (std::vector<std::string>{"c", ""}));
    EXPECT_EQ(TreePrintLines("c", root), (std::vector<std::string>{"c", "", root.text}));
}

TEST(HistoryTree, PrintLayoutFillsTwoColumnsThenAPage) {
    // 600 dpi, letter: top 450, bottom 6150, left 300, second column 2460; 100-pixel lines.
    const std::vector<PrintedLine> at = TreePrintLayout(120, 100, 4800, 6600, 600, 600);
    EXPECT_EQ(at[0].y, 450);
    EXPECT_EQ(at[0].x, 300);
    EXPECT_EQ(at[57].y, 6150); // a line may start at the end of the usable height
    EXPECT_EQ(at[57].x, 300);
    EXPECT_EQ(at[58].x, 2460);
    EXPECT_EQ(at[58].y, 450);
    EXPECT_EQ(at[58].page, 0);
    EXPECT_EQ(at[115].page, 0);
    EXPECT_EQ(at[116].page, 1);
    EXPECT_EQ(at[116].x, 300);
    EXPECT_EQ(at[116].y, 450);
    EXPECT_EQ(at[119].page, 1);
}

} // namespace
} // namespace wd
