// The file dialogs' filter text and default extension.
#include "platform/prompter.h"

#include <gtest/gtest.h>

namespace wd {
namespace {

// Filters come as description|pattern pairs: patterns split on ';' are shown space-separated in
// parentheses, and pairs are joined by ";;". A description with no '|' after it yields nothing.
TEST(FileQuestion, NameFilters) {
    struct Case {
        const char *filter, *dialog;
    };
    const Case cases[] = {
        {"*.ckl|*.ckl", "*.ckl (*.ckl)"},
        {"Checked files (*.ckl)|*.ckl", "Checked files (*.ckl)"},
        {"Drawings|*.dwg;*.dxf|All|*.*", "Drawings (*.dwg *.dxf);;All (*.*)"},
        {"", ""},
        {"Odd|", "Odd ()"},
        {"Lonely", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DialogNameFilters(c.filter), c.dialog) << c.filter;
}

TEST(FileQuestion, DefaultExtension) {
    // The extension is added, with or without its dot, only when the file name has none; a dotted
    // folder name does not count.
    EXPECT_EQ(WithDefaultExt("/d/list", ".ckl"), "/d/list.ckl");
    EXPECT_EQ(WithDefaultExt("/d/list", "ckl"), "/d/list.ckl");
    EXPECT_EQ(WithDefaultExt("/d/list.txt", ".ckl"), "/d/list.txt");
    EXPECT_EQ(WithDefaultExt("/d.x/list", ".ckl"), "/d.x/list.ckl");
    EXPECT_EQ(WithDefaultExt("", ".ckl"), "");
}

} // namespace
} // namespace wd
