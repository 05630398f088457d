// Window and process lists over the fake desktop.
#include "shared/enum_stuff.h"
#include "support/fake_desktop.h"

#include <gtest/gtest.h>

namespace wd {
namespace {

// Process 10 owns the main window with an owned dialog and an MDI client holding a document child.
// Process 20 owns a normal window and a tool window, and process 30 owns no window.
class EnumStuffTest : public ::testing::Test {
protected:
    EnumStuffTest() {
        procs.Add(10, "acad.exe");
        procs.Add(20, "gedit.exe");
        procs.Add(30, "bash.exe");
        main = desk.AddWindow(10, "Drawing1.dwg - CAD", "AcadMain");
        dialog = desk.AddOwned(main, "Save As");
        mdi = desk.AddChild(main, "", "MDIClient");
        doc = desk.AddChild(mdi, "Drawing1.dwg", "AcadDoc");
        notes = desk.AddWindow(20, "notes.txt - gedit", "Gedit");
        palette = desk.AddWindow(20, "palette", "Gedit", WindowKind::Tool);
    }
    // Reduces a window list to its ids in order, so the results compare as plain vectors.
    static std::vector<WindowId> Handles(const TWindowList &list) {
        std::vector<WindowId> out;
        for (const TWindowEntry &e : list)
            out.push_back(e.Wnd);
        return out;
    }

    FakeDesktop desk;
    FakeProcessSource procs;
    WindowId main, dialog, mdi, doc, notes, palette;
};

TEST_F(EnumStuffTest, WindowListFilters) {
    // The list starts with a stray entry, so the exact results below show that GetWindowList
    // replaces the list's contents.
    TWindowList list{TWindowEntry{}};
    // With both ids 0 there is no filter, yet the child windows mdi and doc are left out. The fake
    // gives each window a thread id equal to its process id (see the entry fields test), so 10,10
    // and 0,20 both select by process.
    GetWindowList(desk, 0, 0, false, list);
    EXPECT_EQ(Handles(list), (std::vector<WindowId>{main, dialog, notes, palette}));
    GetWindowList(desk, 10, 10, false, list);
    EXPECT_EQ(Handles(list), (std::vector<WindowId>{main, dialog}));
    GetWindowList(desk, 0, 20, false, list);
    EXPECT_EQ(Handles(list), (std::vector<WindowId>{notes, palette}));
    // Application windows: no owner, no parent, visible, not a tool window.
    GetWindowList(desk, 0, 0, true, list);
    EXPECT_EQ(Handles(list), (std::vector<WindowId>{main, notes}));
    // With notes hidden, process 20 keeps only its tool window, which never counts as an
    // application window.
    desk.Window(notes).Visible = false;
    GetWindowList(desk, 20, 20, true, list);
    EXPECT_TRUE(list.empty());
    GetWindowList(desk, 30, 30, false, list); // a process without windows
    EXPECT_TRUE(list.empty());
}

TEST_F(EnumStuffTest, WindowEntryFields) {
    TWindowList list;
    GetWindowList(desk, 10, 0, false, list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].ProcessId, 10u);
    EXPECT_EQ(list[0].ThreadId, 10u);
    EXPECT_EQ(list[0].Text, "Drawing1.dwg - CAD");
    EXPECT_EQ(list[0].ClassName, "AcadMain");
    EXPECT_TRUE(list[0].AppWindow);
    EXPECT_EQ(list[1].Owner, main);
    // The owned dialog's entry carries main both as owner and as parent, and it is not an
    // application window.
    EXPECT_EQ(list[1].Parent, main); // a dialog's parent is its owner
    EXPECT_FALSE(list[1].AppWindow);
}

TEST_F(EnumStuffTest, ChildListHoldsGrandchildren) {
    TWindowList list;
    GetChildWindowList(desk, main, list);
    // Descendants are listed at every depth, the MDI client before its document child. A window
    // without children, or window 0, gives an empty list.
    EXPECT_EQ(Handles(list), (std::vector<WindowId>{mdi, doc}));
    EXPECT_EQ(list[1].Parent, mdi);
    EXPECT_EQ(list[1].Text, "Drawing1.dwg");
    GetChildWindowList(desk, notes, list);
    EXPECT_TRUE(list.empty());
    GetChildWindowList(desk, 0, list);
    EXPECT_TRUE(list.empty());
}

TEST_F(EnumStuffTest, ProcessListWithThreadsAndWindows) {
    TProcessList list;
    // With both flags false, processes come without threads. With both true, each process has one
    // thread, id equal to its process id, holding its windows; process 30's thread has none.
    GetProcessList(procs, desk, false, false, list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].ExeName, "acad.exe");
    EXPECT_TRUE(list[0].Threads.empty());
    GetProcessList(procs, desk, true, true, list);
    ASSERT_EQ(list[1].Threads.size(), 1u);
    EXPECT_EQ(list[1].Threads[0].ThreadId, 20u);
    EXPECT_EQ(list[1].Threads[0].OwnerProcessId, 20u);
    EXPECT_EQ(Handles(list[1].Threads[0].Windows), (std::vector<WindowId>{notes, palette}));
    EXPECT_TRUE(list[2].Threads[0].Windows.empty());

    TThreadList threads;
    GetThreadList(procs, desk, 10, true, threads);
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(Handles(threads[0].Windows), (std::vector<WindowId>{main, dialog}));
    // Process id 0 lists the threads of all three processes, and with the flag false they carry no
    // windows.
    GetThreadList(procs, desk, 0, false, threads);
    EXPECT_EQ(threads.size(), 3u);
    EXPECT_TRUE(threads[0].Windows.empty());
}

TEST_F(EnumStuffTest, WindowExeName) {
    // The document window, two levels below the main window, still resolves to acad.exe. Window 0,
    // and a window of process 77 that the process source does not list, both give empty text.
    EXPECT_EQ(GetWindowExeName(desk, procs, doc), "acad.exe");
    EXPECT_EQ(GetWindowExeName(desk, procs, 0), "");
    WindowId stray = desk.AddWindow(77, "unlisted process");
    EXPECT_EQ(GetWindowExeName(desk, procs, stray), "");
}

} // namespace
} // namespace wd
