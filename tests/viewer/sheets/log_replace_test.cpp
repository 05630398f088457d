// "Find and Replace..." on task and activity sheets and in the enciphered logs behind them.
#include "components/workbook_grid.h"
#include "platform/files/file_utils.h"
#include "platform/files/locked_file.h"
#include "viewer/log_fixture.h"
#include "viewer/main/sheets/log_replace.h"
#include "viewer/main/sheets/log_replace_dialog.h"
#include "viewer/main/sheets/workbook_pane.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

namespace wd {
namespace {

using test::At;
using test::Hours;

// Writes Tasks.dat with three task lines under the fixture's code, a damaged line of ours and a
// line under another code, then builds the task sheet for 2 to 8 March. Two of the three tasks
// fall in that week, so column 2 shows "Design" twice.
struct ReplaceFixture : test::LogFixture {
    ReplaceFixture() {
        foreign =
            Stored({TaskRecordLine("Ann", "Design", "", At(2026, 3, 3, 9, 0), Hours(1, 0))}, "Other-code");
        content =
            Stored({TaskRecordLine("Designer", "Design", "Design note", At(2026, 3, 3, 9, 0), Hours(1, 0)),
                    TaskRecordLine("Ann", "Design", "", At(2026, 3, 4, 10, 0), Hours(2, 0)),
                    TaskRecordLine("Ann", "Design", "", At(2026, 2, 20, 10, 0), Hours(0, 30))});
        damaged = Stored({"damaged line of ours"});
        content += damaged + foreign;
        EXPECT_TRUE(WriteFileAtomic(File(), content));
        EXPECT_TRUE(Button15Click(ctx, first, last));
    }
    std::string File() const { return dir.File("Tasks.dat"); }
    std::vector<std::string> Plain() const {
        // Only the three lines readable with the fixture's code come back; the damaged and foreign
        // lines never do.
        return LoadRecordLines(File(), test::kLogCode, RecordKind::Task).Lines();
    }
    LogReplace Request(std::string find, std::string replace, int column, bool selectedOnly) const {
        return {std::move(find), std::move(replace), column, selectedOnly, first, last};
    }
    // Counts cells from row 2 down whose text equals the given text exactly.
    int CountCells(const std::string &text, int column) const {
        int n = 0;
        const WbSheet &s = ctx.ShadowWorkbook.Active();
        for (int r = 2; r < s.Rows(); ++r)
            n += s.Find(r, column) && s.Find(r, column)->text == text;
        return n;
    }
    DateTime first = EncodeDate(2026, 3, 2), last = EncodeDate(2026, 3, 8);
    std::string foreign, damaged, content;
};

size_t CountLinesContaining(const std::vector<std::string> &lines, const std::string &text) {
    size_t n = 0;
    for (const auto &l : lines)
        n += l.find(text) != std::string::npos;
    return n;
}

// "|" separates the fields of a stored line, as in "Ann|Design||", and tab and CR are refused as
// well. Empty and non-ASCII text pass.
TEST(LogReplace, ReplaceTextsThatCannotBeStoredAreRefused) {
    struct Case {
        const char *text;
        bool ok;
    } cases[] = {{"Layout", true}, {"", true},      {"a|b", false},
                 {"a\tb", false},  {"a\rb", false}, {"Ünï", true}};
    for (const Case &c : cases)
        EXPECT_EQ(ReplaceTextProblem(c.text).empty(), c.ok) << c.text;
    EXPECT_EQ(ReplaceTextProblem("|"), "Illegal \"|\" character in replacement string.");
}

// A match must cover the whole field. "Designer" and "Design note" contain "Design" but stay, and
// the February task is outside the dates, so two lines change.
TEST(LogReplace, SelectedDatesRenameOnlyTheFieldInRangeAndKeepForeignLines) {
    ReplaceFixture f;
    ASSERT_EQ(f.CountCells("Design", 2), 2);
    const LogReplaceResult r = ReplaceDialog1Replace(f.ctx, f.salts, f.Request("Design", "Layout", 2, true));
    EXPECT_EQ(r.outcome, LogReplaceOutcome::Done);
    EXPECT_EQ(r.linesChanged, 2);
    EXPECT_EQ(r.cellsChanged, 2);
    EXPECT_EQ(f.CountCells("Layout", 2), 2);
    const auto plain = f.Plain();
    ASSERT_EQ(plain.size(), 3u);
    // The user "Designer" and the note "Design note" keep their names; the February task too.
    EXPECT_EQ(plain[0].rfind("Ann|Design||", 0), 0u) << plain[0];
    EXPECT_EQ(plain[1].rfind("Ann|Layout||", 0), 0u) << plain[1];
    EXPECT_EQ(plain[2].rfind("Designer|Layout|Design note|", 0), 0u) << plain[2];
    // The damaged and foreign lines survive the rewrite byte for byte.
    const std::string after = *ReadFileBytes(f.File());
    EXPECT_NE(after.find(f.foreign), std::string::npos);
    EXPECT_NE(after.find(f.damaged), std::string::npos);
    // The lines were loaded again for the next report.
    EXPECT_EQ(CountLinesContaining(f.ctx.TaskLogLines.Lines(), "|Layout|"), 2u);
    EXPECT_EQ(f.ctx.TaskRecords.size(), 3u);
    EXPECT_TRUE(f.ctx.TaskRecords.back().Task.empty());
}

// Without the date limit, both Ann lines change, including the February one.
TEST(LogReplace, WithoutSelectedDatesEveryEqualFieldChanges) {
    ReplaceFixture f;
    const LogReplaceResult r = ReplaceDialog1Replace(f.ctx, f.salts, f.Request("Ann", "Anna", 1, false));
    EXPECT_EQ(r.linesChanged, 2);
    EXPECT_EQ(CountLinesContaining(f.Plain(), "Anna|Design|"), 2u);
    EXPECT_EQ(CountLinesContaining(f.Plain(), "Designer|"), 1u);
    EXPECT_NE(ReadFileBytes(f.File())->find(f.foreign), std::string::npos);
}

// An empty find text changes nothing yet reports Done. Column 4 holds dates and column 0 is
// outside the names, so neither can be replaced.
TEST(LogReplace, NothingChangesForEmptyFindRefusedTextOrAColumnPastTheNames) {
    struct Case {
        const char *find, *replace;
        int column;
        LogReplaceOutcome outcome;
    } cases[] = {
        {"", "Layout", 2, LogReplaceOutcome::Done},
        {"Design", "Lay|out", 2, LogReplaceOutcome::Refused},
        {"Design", "Lay\nout", 2, LogReplaceOutcome::Refused},
        {"3/3/2026", "3/4/2026", 4, LogReplaceOutcome::NotReplaceable},
        {"Design", "Layout", 0, LogReplaceOutcome::NotReplaceable},
    };
    for (const Case &c : cases) {
        // Each case gets a fresh fixture, so every comparison is against the same starting bytes.
        ReplaceFixture f;
        const LogReplaceResult r =
            ReplaceDialog1Replace(f.ctx, f.salts, f.Request(c.find, c.replace, c.column, false));
        EXPECT_EQ(r.outcome, c.outcome) << c.find << " " << c.column;
        EXPECT_EQ(*ReadFileBytes(f.File()), f.content) << c.find << " " << c.column;
        EXPECT_EQ(f.CountCells("Design", 2), 2) << c.find;
        if (c.outcome == LogReplaceOutcome::Refused) {
            EXPECT_EQ(f.prompter.shown.back().caption, "Replacement Error.");
        }
    }
}

// Every one of the three Design lines is refused for this name, so nothing is written, the sheet
// stays and the user is told.
TEST(LogReplace, ANameNoSaltCanStoreRenamesNothingAndIsReported) {
    ReplaceFixture f;
    // Lead bytes 0xD1 to 0xDA in every position class: each salt digit gives one of them an LF.
    const char *letters[] = {"р", "Ҁ", "Ӏ", "Ԁ", "Հ", "ր", "׀", "؀", "ـ", "ڀ"};
    std::string name;
    for (int i = 0; i < 90; ++i)
        name += letters[(i / 9) % 10];
    const LogReplaceResult r = ReplaceDialog1Replace(f.ctx, f.salts, f.Request("Design", name, 2, false));
    EXPECT_EQ(r.linesChanged, 0);
    EXPECT_EQ(r.linesRefused, 3);
    EXPECT_EQ(r.outcome, LogReplaceOutcome::FileFailed);
    EXPECT_EQ(*ReadFileBytes(f.File()), f.content);
    EXPECT_EQ(f.CountCells("Design", 2), 2);
    EXPECT_NE(f.prompter.shown.back().text.find("cannot take the new name"), std::string::npos);
}

TEST(LogReplace, AHeldLockLeavesFileAndSheetsAlone) {
    ReplaceFixture f;
    // While this lock is held, the replace fails with the caption "Error" and leaves both file and
    // sheet as they were.
    auto lock = FileLock::Acquire(f.File(), std::chrono::milliseconds(100));
    ASSERT_TRUE(lock);
    const LogReplaceResult r = ReplaceDialog1Replace(f.ctx, f.salts, f.Request("Design", "Layout", 2, false));
    EXPECT_EQ(r.outcome, LogReplaceOutcome::FileFailed);
    EXPECT_EQ(*ReadFileBytes(f.File()), f.content);
    EXPECT_EQ(f.CountCells("Design", 2), 2);
    EXPECT_EQ(f.prompter.shown.back().caption, "Error");
}

TEST(LogReplaceWidget, EnabledOnTaskSheetsAndARefusedTextKeepsTheDialogOpen) {
    ReplaceFixture f;
    WorkbookPane pane(f.ctx, nullptr);
    // The pane takes its dates from this range, so the replace below stays within 2 to 8 March and
    // changes two lines rather than three.
    pane.calendarRange = [&f] { return std::pair<DateTime, DateTime>(f.first, f.last); };
    pane.Reload();
    EXPECT_TRUE(pane.FindReplaceButton()->isEnabled());
    QTableView *view = pane.Grid()->View();
    // Zero-based index (2, 1) selects a "Design" cell, which the dialog then offers as its find
    // text.
    view->setCurrentIndex(pane.Grid()->Model()->index(2, 1)); // grid row 3, column 2
    pane.Button23Click();
    ASSERT_NE(pane.ReplaceDialog(), nullptr);
    EXPECT_EQ(pane.ReplaceDialog()->FindText(), "Design");
    pane.ReplaceDialog()->ReplaceEdit()->setText("Lay|out");
    // A refused text returns false and keeps the dialog open, so the same dialog then accepts the
    // corrected text.
    EXPECT_FALSE(pane.ReplaceDialog1Replace());
    EXPECT_EQ(f.prompter.shown.back().caption, "Replacement Error.");
    pane.ReplaceDialog()->ReplaceEdit()->setText("Layout");
    EXPECT_TRUE(pane.ReplaceDialog1Replace());
    EXPECT_EQ(f.CountCells("Layout", 2), 2);
    EXPECT_EQ(CountLinesContaining(f.Plain(), "|Layout|"), 2u);
}

} // namespace
} // namespace wd
