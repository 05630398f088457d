/*
 * Tests the look presets kept as .wdstyle files in a folder: listing their names, reading one by
 * name and applying it to a table view. LookPresetNames returns the names sorted, without the
 * extension. ReadLookPreset returns nothing for any name that does not match a preset file in the
 * folder. ApplyLookPreset puts the font size and the colours onto the view.
 */
#include "viewer/main/core/look_presets.h"

#include "platform/files/file_utils.h"

#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace wd {
namespace {

// Warm uses CRLF line ends and Cold uses LF. A .txt file and a directory named like a preset must
// both stay out of the list.
TEST(LookPresets, ChosenByNameOnlyFromTheFolder) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    WriteFileAtomic(folder + "/Warm.wdstyle",
                    "[Grid]\r\nFontSize=11\r\nHeaderColor=FFEECC\r\nGridLineColor=nothex\r\n");
    WriteFileAtomic(folder + "/Cold.wdstyle", "[Grid]\nFontSize=500\n");
    WriteFileAtomic(folder + "/notes.txt", "x");
    std::filesystem::create_directory(folder + "/Dir.wdstyle");
    EXPECT_EQ(LookPresetNames(folder), (std::vector<std::string>{"Cold", "Warm"}));
    const std::optional<LookPreset> warm = ReadLookPreset(folder, "Warm");
    ASSERT_TRUE(warm);
    EXPECT_EQ(warm->fontSize, 11);
    EXPECT_EQ(warm->headerColor, "FFEECC");
    EXPECT_EQ(warm->gridLineColor, "C0C0C0"); // a value that does not read keeps its default
    // FontSize=500 does not come back as written; it reads as 24.
    EXPECT_EQ(ReadLookPreset(folder, "Cold")->fontSize, 24);
    // Empty, parent-relative, directory, missing, hidden and absolute names all give no preset.
    for (const char *bad : {"", "../Warm", "Dir", "Missing", ".hidden", "/etc/passwd"})
        EXPECT_FALSE(ReadLookPreset(folder, bad)) << bad;
    QTableView view;
    ApplyLookPreset(*warm, view);
    EXPECT_EQ(view.font().pointSize(), 11);
    // The header colour reaches the style sheet with a leading '#'.
    EXPECT_NE(view.styleSheet().indexOf("#FFEECC"), -1);
}

TEST(LookPresets, TheShippedPresetReads) {
    const std::string folder = (std::filesystem::path(WENDRAKE_SOURCE_DIR) / "src/viewer/Styles").string();
    const std::optional<LookPreset> classic = ReadLookPreset(folder, "Classic");
    ASSERT_TRUE(classic);
    EXPECT_EQ(classic->fontSize, 8);
    EXPECT_EQ(classic->headerColor, "E8E4D8");
    // A few looks to choose from, each one other than the rest.
    const std::vector<std::string> names = LookPresetNames(folder);
    EXPECT_GE(names.size(), 4u);
    std::vector<std::string> looks;
    for (const std::string &name : names) {
        const std::optional<LookPreset> p = ReadLookPreset(folder, name);
        ASSERT_TRUE(p) << name;
        looks.push_back(p->fontName + std::to_string(p->fontSize) + p->headerColor + p->gridLineColor +
                        p->selectionColor);
    }
    // After sorting, unique returns end only if no two presets build the same combined string.
    std::sort(looks.begin(), looks.end());
    EXPECT_EQ(std::unique(looks.begin(), looks.end()), looks.end());
}

} // namespace
} // namespace wd
