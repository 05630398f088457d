// The started main window on two folders of drawings of two users, for the tests of the file
// browser's and the figures' controls.
#pragma once

#include "components/folder_tree_model.h"
#include "components/shell_list_model.h"
#include "support/drawing_fixture.h"
#include "viewer/main/browser/explorer_area.h"
#include "viewer/main/figures/figures_area.h"
#include "viewer/started_viewer.h"
#include "viewer/user_input.h"

#include <QScrollBar>
#include <QTreeView>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace wd::test {

inline constexpr const char *kUsers =
    "ann=Active|$0000FF00|8.00|40.00|\r\nbob=Active|$00FF0000|8.00|40.00|\r\n";

// Two folders of drawings (all names lower case, as RecentDocs.txt holds them); "alder/a.dwg" is
// the one recent document.
struct BrowserWindow {
    // users: the users file; before: more of the installation (the key, say) before the start;
    // size: the window's (empty: the first-run size).
    explicit BrowserWindow(const std::string &users = kUsers,
                           std::function<void(ViewerInstall &)> before = {}, QSize size = QSize(1366, 740))
        : viewer(users, size, [this, before](test::ViewerInstall &inst, ViewerContext &ctx) {
              if (before)
                  before(inst);
              root = inst.dir.File("work");
              alder = root + "/alder";
              birch = root + "/birch";
              std::filesystem::create_directories(alder);
              std::filesystem::create_directories(birch);
              code = ctx.common.settings.PrivacyCode;
              EXPECT_TRUE(test::WriteDrawing(alder + "/a.dwg", "AC1027", {{"ann", 3600, 7200, {}}}, code));
              EXPECT_TRUE(test::WriteDrawing(alder + "/b.dwg", "AC1027", {{"bob", 1800, 1800, {}}}, code));
              EXPECT_TRUE(test::WriteDrawing(alder + "/notes.txt", "notes", {}, code));
              EXPECT_TRUE(test::WriteDrawing(alder + "/plain", "x", {}, code));
              EXPECT_TRUE(test::WriteDrawing(birch + "/c.dwg", "AC1027", {{"ann", 60, 60, {}}}, code));
              test::WriteTextFile(inst.common + "/RecentDocs.txt", alder + "/a.dwg\r\n");
          }) {
        area = viewer.form->Explorer();
        // After the second start-up stage, which gives the window its stored size once more, fitted to
        // the screen.
        test::SpinUntil([&] { return viewer.form->DeferredStartupDone() && viewer.form->SizeMoveSettled(); });
        if (size.isValid())
            viewer.form->resize(size);
        test::SpinUntil([&] { return viewer.form->SizeMoveSettled(); });
    }
    // The folder chosen with a click on its node in the tree. Its row is brought into view first,
    // sideways too, as a user scrolls to see the name: how far the name lies out of view depends on
    // the machine's folders beside the test's (the tree's column is as wide as its widest row).
    void ChooseInTree(const std::string &folder) {
        const QModelIndex node = area->TreeModel()->IndexOfPath(folder);
        ASSERT_TRUE(node.isValid()) << folder;
        QTreeView *tree = area->FolderTree();
        tree->scrollTo(node);
        tree->horizontalScrollBar()->setValue(tree->horizontalScrollBar()->value() +
                                              tree->visualRect(node).left());
        test::ClickRow(tree, node);
        ASSERT_EQ(area->CurrentFolder(), folder);
    }
    std::vector<std::string> Listed() const {
        std::vector<std::string> names;
        for (const ShellItem &i : area->FilesModel()->Items())
            names.push_back(i.name);
        std::sort(names.begin(), names.end());
        return names;
    }
    QModelIndex Row(const std::string &name) const {
        const auto &items = area->FilesModel()->Items();
        for (size_t r = 0; r < items.size(); ++r)
            if (items[r].name == name)
                return area->FilesModel()->index(static_cast<int>(r), 0);
        return {};
    }
    template <class W> W *Find(const char *name) const {
        W *w = viewer.form->findChild<W *>(name);
        EXPECT_TRUE(w) << name;
        return w;
    }

    std::string root, alder, birch, code;
    test::StartedViewer viewer;
    ExplorerArea *area = nullptr;
};

} // namespace wd::test
