// The folder tree's tops in the started main window: named as the desktop names its folders, and
// clicked as a user clicks them.
#include "viewer/window/browser_window.h"

#include <QTreeView>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace wd {
namespace {

using test::BrowserWindow;

// HOME for one test, the one of the test program again afterwards.
class HomeFor {
public:
    HomeFor() {
        if (const char *h = std::getenv("HOME"))
            saved_ = h;
    }
    ~HomeFor() {
        if (saved_)
            setenv("HOME", saved_->c_str(), 1);
        else
            unsetenv("HOME");
    }
    void Set(const std::string &home) { setenv("HOME", home.c_str(), 1); }

private:
    std::optional<std::string> saved_;
};

TEST(BrowserTops, NamedAsTheDesktopNamesThemAndOnlyFoldersLoadOnAClick) {
    HomeFor home;
    std::string documents;
    BrowserWindow w(test::kUsers, [&](test::ViewerInstall &inst) {
        const std::string anna = inst.dir.File("anna");
        home.Set(anna);
        documents = anna + "/Zeichnungen";
        std::filesystem::create_directories(anna + "/Schreibtisch");
        std::filesystem::create_directories(documents);
        // "Music" is switched off (the home folder), "Videos" never made: neither is a top.
        test::WriteTextFile(inst.config + "/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                                             "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                                             "XDG_DOCUMENTS_DIR=\"$HOME/Zeichnungen\"\n"
                                                             "XDG_MUSIC_DIR=\"$HOME/\"\n"
                                                             "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n");
    });
    ASSERT_TRUE(test::WriteDrawing(documents + "/d.dwg", "AC1027", {{"ann", 60, 60, {}}}, w.code));
    QTreeView *tree = w.area->FolderTree();
    FolderTreeModel *model = w.area->TreeModel();
    std::vector<std::string> shown;
    for (int r = 0; r < model->rowCount(); ++r)
        shown.push_back(model->index(r, 0).data().toString().toStdString());
    EXPECT_EQ(shown,
              (std::vector<std::string>{"anna", "Schreibtisch", "Zeichnungen", "File System", "Network"}));

    // Every text fits its row at 1366 x 768.
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex top = model->index(r, 0);
        const QString text = top.data().toString();
        EXPECT_LE(tree->fontMetrics().horizontalAdvance(text), tree->visualRect(top).width())
            << text.toStdString();
    }

    struct Case {
        QString top;
        bool loads;
    };
    for (const Case &c : {Case{"Network", false}, Case{"File System", false}, Case{"Schreibtisch", false},
                          Case{"Zeichnungen", true}}) {
        SCOPED_TRACE(c.top.toStdString());
        w.ChooseInTree(w.alder);
        const QModelIndexList hit =
            model->match(model->index(0, 0), Qt::DisplayRole, c.top, 1, Qt::MatchExactly);
        ASSERT_EQ(hit.size(), 1);
        tree->scrollTo(hit.front());
        test::ClickRow(tree, hit.front());
        EXPECT_EQ(w.area->CurrentFolder(), c.loads ? documents : w.alder);
        using Names = std::vector<std::string>;
        EXPECT_EQ(w.Listed(), (c.loads ? Names{"d.dwg"} : Names{"a.dwg", "b.dwg"}));
        // A top that loads nothing opens.
        if (!c.loads && model->rowCount(hit.front()) > 0) {
            EXPECT_TRUE(tree->isExpanded(hit.front()));
        }
        tree->collapse(hit.front());
    }
}

} // namespace
} // namespace wd
