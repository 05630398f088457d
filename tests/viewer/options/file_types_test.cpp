// The File Types tab's logic on a fake list of system suffixes, and on the machine's MIME database.
#include "viewer/options/file_types.h"

#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "viewer/main/core/viewer_context.h"

#include <gtest/gtest.h>

namespace wd {
namespace {

using Strings = std::vector<std::string>;

TEST(FileTypes, KnownExtensionsAreLowerCaseOnceAndSorted) {
    // Names are lowercased and given a leading dot, and letter-case duplicates collapse to one:
    // "DWG", "dwg" and "Dwg" give a single ".dwg". Empty names and names with '=' are dropped, and
    // the result is sorted.
    EXPECT_EQ(KnownExtensionsFrom({"DWG", "dxf", "dwg", "", "tar.gz", "a=b", "Dwg"}),
              (Strings{".dwg", ".dxf", ".tar.gz"}));
    const Strings known = KnownExtensionsFrom({"dwg", "tar.gz"});
    EXPECT_TRUE(IsKnownExtension(known, ".DWG"));
    EXPECT_TRUE(IsKnownExtension(known, ".tar.gz"));
    // A compound suffix is one whole entry, so ".tar.gz" matches but ".gz" alone does not, even
    // though it ends the compound one.
    EXPECT_FALSE(IsKnownExtension(known, ".gz"));
}

TEST(FileTypes, TheLetterFilterFindsADotAndTheLetterAnywhere) {
    const Strings known = {".dwg", ".dxf", ".gz", ".tar.gz", ".zip"};
    const struct {
        int spin;
        const char *letter;
        Strings shown;
    } cases[] = {
        {26, "", known},
        {0, "z", {".zip"}},
        {25, "a", {}},
        {19, "g", {".gz", ".tar.gz"}},
        {22, "d", {".dwg", ".dxf"}},
    };
    for (const auto &c : cases) {
        // The spin maps to 'z' minus its value: 0 gives "z", 19 gives "g", 22 gives "d", 25 gives
        // "a", and 26 gives no letter, which shows all. An extension is shown when it holds a dot
        // followed by the letter anywhere. So "g" shows ".tar.gz" through its ".gz" part, while
        // "a" shows nothing, because no 'a' in the list follows a dot.
        EXPECT_EQ(FilterLetter(c.spin), c.letter);
        EXPECT_EQ(FilterKnownExtensions(known, FilterLetter(c.spin)), c.shown) << c.spin;
    }
}

TEST(FileTypes, AddingTakesEffectInTheViewerAtOnce) {
    FakeClock clock{46000.5};
    FakePrompter prompter;
    ViewerContext ctx(clock, prompter);
    ctx.ExtRecords = {{".dxf", false}, {".dwg", true}};
    // MonitoredExtensionsOf lists ".dwg" before ".dxf" although the records hold them the other
    // way round.
    std::vector<MonitoredExt> exts = MonitoredExtensionsOf(ctx);
    ASSERT_EQ(exts.size(), 2u);
    EXPECT_EQ(exts[0].ext, ".dwg");
    // An empty addition leaves ExtensionsChanged false. Only a non-empty one sets it.
    AddMonitoredExtensions(ctx, exts, {});
    EXPECT_FALSE(ctx.ExtensionsChanged);
    AddMonitoredExtensions(ctx, exts, {".IFC", ".dwg"});
    EXPECT_TRUE(ctx.ExtensionsChanged);
    ASSERT_EQ(exts.size(), 4u);
    EXPECT_EQ(exts[3].ext, ".ifc");
    // The filter text holds each checked entry between bars, so the unchecked ".dxf" is absent and
    // the new ".IFC" appears lowercased. The common ExtensionList gets the wildcard form "*.ifc".
    EXPECT_EQ(ctx.ExtFilterText, "|.dwg||.dwg||.ifc|");
    EXPECT_GE(ctx.common.ExtensionList.IndexOf("*.ifc"), 0);
}

TEST(FileTypes, BrowseTakesOnlyAStorableUnknownExtension) {
    const Strings known = {".dwg", ".txt"};
    const struct {
        const char *file;
        BrowseOutcome outcome;
        const char *ext;
    } cases[] = {
        {"/p/Part.SLDPRT", BrowseOutcome::Added, ".sldprt"},
        {"/p/setup.EXE", BrowseOutcome::IsProgram, ".exe"},
        {"/p/a.dwg", BrowseOutcome::AlreadyKnown, ".dwg"},
        {"/p/Makefile", BrowseOutcome::Refused, ""},
        {"/p.d/Makefile", BrowseOutcome::Refused, ""},
        {"/p/odd.", BrowseOutcome::Refused, "."},
        {"/p/x.a=b", BrowseOutcome::Refused, ".a=b"},
    };
    for (const auto &c : cases) {
        // Only the file name's last dot counts, so "/p.d/Makefile" has no extension. An extension
        // that is just "." or holds '=' is refused, yet it is still reported in ext. Otherwise the
        // lowercased suffix is checked against known and against ".exe".
        BrowsedExtension b = BrowseExtension(c.file, known);
        EXPECT_EQ(b.outcome, c.outcome) << c.file;
        EXPECT_EQ(b.ext, c.ext) << c.file;
    }
    EXPECT_EQ(BrowseExtension("/p/a.dwg", known).message, "Already Listed in Right Panel.");
    EXPECT_EQ(BrowseExtension("/p/a.exe", known).message, "Load Programs in Applications Tab.");
}

TEST(FileTypes, TheMachinesMimeDatabaseKnowsCommonTypes) {
    // The result reads the machine's MIME database, so it depends on the system the test runs on.
    const Strings known = SystemKnownExtensions();
    EXPECT_TRUE(IsKnownExtension(known, ".txt"));
    EXPECT_TRUE(IsKnownExtension(known, ".pdf"));
    EXPECT_TRUE(std::is_sorted(known.begin(), known.end()));
}

} // namespace
} // namespace wd
