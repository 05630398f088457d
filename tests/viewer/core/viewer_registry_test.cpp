/*
 * Tests the main form's key: how ReadFromWendrakeReg_Size and WriteToWendrakeReg_Size move
 * ViewerRegValues to and from a RegistryKey, and how FitWindowToScreens and FitFrameToWorkArea
 * keep the window on the screens. A KeyStore saves a key as a text file of "name=kind:value"
 * lines, which the first test parses to compare the written names and kinds, in order, with the
 * list spelled here. The read is tested for an absent key, a present key without values, values of
 * the wrong kind, and dword or float hours. The write is tested for a full round trip, and for
 * hours that cannot convert being skipped and reported by name. The fitting tests trace positions
 * and sizes against one or two screens and a work area.
 */
#include "viewer/main/core/viewer_registry.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sstream>

namespace wd {
namespace {

// A work area of 1600 x 1000 at the origin, shared by the tests that need no other.
const ScreenRect kWork{0, 0, 1600, 1000};

// Both purge flags on, to show when the settings' values reach the read: an absent key expects
// them off, a present key on.
Settings PurgeSettings(bool on) {
    Settings s;
    s.View_AlwaysPurge = on;
    s.View_PurgePrevious = on;
    return s;
}

// The key's values as other installations of the viewer know them: name and kind, in the order
// they are written. Spelled here on their own, so a name misspelled the same way on both sides of
// the code still fails.
struct StoredValue {
    std::string name, kind;
    bool operator==(const StoredValue &) const = default;
};
const std::vector<StoredValue> kMainFormLayout = {
    {"Form Width", "dword"},
    {"Form Height", "dword"},
    {"Form Top", "dword"},
    {"Form Left", "dword"},
    {"Tree Width", "dword"},
    {"Tree Height", "dword"},
    {"Calendar Width", "dword"},
    {"Calendar Height", "dword"},
    {"Hot Track", "bool"},
    {"PreviewBar", "dword"},
    {"History", "dword"},
    {"DayStart", "binary"},
    {"DayEnd", "binary"},
    {"View_AlwaysPurge", "bool"},
    {"View_PurgePrevious", "bool"},
    {"Default Color", "dword"},
    {"Default Day Hours", "binary"},
    {"Default Week Hours", "binary"},
    {"Default Calendar Day", "dword"},
    {"Gradient Fill", "bool"},
    {"Gradient Top", "dword"},
    {"Gradient Bottom", "dword"},
    {"Split Height", "dword"},
    {"Split Width", "dword"},
    {"Split", "string"},
    {"Filter", "string"},
    {"Time Format", "dword"},
    {"Display_Colors", "bool"},
    {"Visual Style", "string"},
    {"Search Bar", "bool"},
    {"Display Script Maker", "bool"},
    {"Display Precision", "dword"},
    {"RoundTo", "dword"},
    {"Report Minutes", "dword"},
    {"Chart by Minutes", "bool"},
    {"Excel Format", "string"},
    {"Col1", "dword"},
    {"Col2", "dword"},
    {"Col3", "dword"},
    {"Col4", "dword"},
    {"Col5", "dword"},
    {"Col6", "dword"},
    {"Col7", "dword"},
    {"Col8", "dword"},
};

// Name and kind of every value line of a key file ("name=kind:value").
std::vector<StoredValue> StoredValues(const std::string &fileText) {
    // Traced: "Form Width=dword:1200" gives {"Form Width", "dword"}. Empty lines, lines starting
    // with ';' and lines lacking '=' or a ':' after it are skipped; without '=' the ':' search
    // starts at npos and finds nothing.
    std::vector<StoredValue> values;
    std::istringstream in(fileText);
    for (std::string line; std::getline(in, line);) {
        const size_t eq = line.find('=');
        const size_t colon = line.find(':', eq);
        if (line.empty() || line[0] == ';' || eq == std::string::npos || colon == std::string::npos)
            continue;
        values.push_back({line.substr(0, eq), line.substr(eq + 1, colon - eq - 1)});
    }
    return values;
}

TEST(ViewerRegistry, KeyFileHoldsTheKnownNamesAndKindsInOrder) {
    struct Case {
        const char *excelFormat;
        bool excelWritten;
    } cases[] = {{"Excel 97", true}, {"Excel 5", true}, {"", false}, {"Excel 2007", false}};
    for (const Case &c : cases) {
        test::TempDir dir;
        KeyStore store(dir.Path());
        ViewerRegValues v;
        v.ExcelFormatName = c.excelFormat;
        RegistryKey key = store.OpenKey(kMainFormKey);
        // The write returns the names it skipped; an empty list means every value was written.
        ASSERT_TRUE(WriteToWendrakeReg_Size(key, v).empty());
        ASSERT_TRUE(key.Save());
        std::vector<StoredValue> want = kMainFormLayout;
        if (!c.excelWritten)
            std::erase(want, StoredValue{"Excel Format", "string"});
        EXPECT_EQ(StoredValues(test::ReadTextFile(store.KeyPath(kMainFormKey))), want) << c.excelFormat;
    }
}

// Each known name, stored with its kind, reaches the values the read gives (Col8 is fixed at 0
// after every read, so it has nothing to show).
TEST(ViewerRegistry, ReadKnowsEveryNameOfTheKey) {
    const ScreenRect work{0, 0, 1600, 1000};
    ViewerRegValues missing;
    // The baseline is read from a present key with no values; each name is then written alone and
    // must change the result.
    ReadFromWendrakeReg_Size(RegistryKey(), Settings{}, work, missing);
    for (const StoredValue &value : kMainFormLayout) {
        if (value.name == "Col8")
            continue;
        bool reached = false;
        // Two values per name, since one of them may equal what the empty key reads as; a bool
        // written false matches a default false, for example.
        for (int variant = 0; variant < 2 && !reached; ++variant) {
            RegistryKey key;
            if (value.kind == "dword")
                key.WriteInteger(value.name, variant == 0 ? 3 : 4);
            else if (value.kind == "bool")
                key.WriteBool(value.name, variant == 0);
            else if (value.kind == "string")
                key.WriteString(value.name, variant == 0 ? "Excel 5" : "x");
            else
                key.WriteFloat(value.name, variant == 0 ? 0.125 : 0.25);
            ViewerRegValues read;
            ReadFromWendrakeReg_Size(key, Settings{}, work, read);
            reached = !(read == missing);
        }
        EXPECT_TRUE(reached) << value.name;
    }
}

TEST(ViewerRegistry, AbsentKeyTakesTheFirstRunValues) {
    struct Case {
        ScreenRect work;
        int width, height;
    } cases[] = {
        {{0, 0, 1600, 1000}, 1580, 980}, {{0, 0, 800, 600}, 1010, 710}, {{0, 0, 1030, 730}, 1010, 710}};
    for (const Case &c : cases) {
        ViewerRegValues v;
        v.ReportMinutes = 0;
        // The form size is the work area less 20 on each side, but at least 1010 x 710: 1600 x
        // 1000 gives 1580 x 980, while 800 x 600 and 1030 x 730 (1010 x 710 after the cut) both
        // give 1010 x 710.
        ReadFromWendrakeReg_Size(std::nullopt, PurgeSettings(true), c.work, v);
        EXPECT_EQ(v.FormWidth, c.width);
        EXPECT_EQ(v.FormHeight, c.height);
        EXPECT_EQ(v.FormTop, 10);
        EXPECT_EQ(v.FormLeft, 10);
        EXPECT_EQ(v.TimeFormat, 0);
        EXPECT_EQ(v.DisplayPrecision, 2);
        EXPECT_EQ(v.CalendarFirstDay, 0);
        EXPECT_EQ(v.DefaultUserColor, 320159u);
        EXPECT_EQ(v.DefaultDayHoursText, "8.00");
        EXPECT_EQ(v.DefaultWeekHoursText, "40.00");
        // The 0 set before the read stays, so an absent key leaves ReportMinutes alone, where a
        // present key gives 5.
        EXPECT_EQ(v.ReportMinutes, 0);
        EXPECT_FALSE(v.View_AlwaysPurge); // the settings file's value does not count here
        EXPECT_FALSE(v.View_PurgePrevious);
        EXPECT_EQ(v.SplitStyle, "Horizontal");
        EXPECT_EQ(v.Filter, "*.dwg");
        EXPECT_TRUE(v.DisplayColors);
        EXPECT_TRUE(v.SearchBar);
        EXPECT_EQ(v.Col[1], ViewerRegValues{}.Col[1]); // column 1 keeps its design width
        for (size_t n = 2; n <= 7; ++n)
            EXPECT_EQ(v.Col[n], 65) << n;
        EXPECT_EQ(v.Col[0], 16);
        EXPECT_EQ(v.Col[8], 0);
    }
}

TEST(ViewerRegistry, PresentKeyWithoutValuesTakesTheMissingColumn) {
    ViewerRegValues v;
    // A present but empty key takes its own defaults, unlike the first-run ones, and takes the
    // purge flags from the settings.
    ReadFromWendrakeReg_Size(RegistryKey(), PurgeSettings(true), kWork, v);
    EXPECT_EQ(v.FormWidth, 0);
    EXPECT_EQ(v.FormHeight, 0);
    EXPECT_EQ(v.FormTop, 0);
    EXPECT_EQ(v.TimeFormat, 1); // Days
    EXPECT_EQ(v.ReportMinutes, 5);
    EXPECT_EQ(v.DefaultUserColor, 255u);
    EXPECT_TRUE(v.View_AlwaysPurge);
    EXPECT_TRUE(v.View_PurgePrevious);
    // Day fractions: 1/3 is 8 hours of 24, so the day runs from 8:00 to 17:00.
    EXPECT_EQ(v.DayStart, 1.0 / 3.0);
    EXPECT_EQ(v.DayEnd, 17.0 / 24.0);
    EXPECT_EQ(v.SplitHeight, 150);
    EXPECT_EQ(v.SplitWidth, 350);
    for (size_t n = 1; n <= 7; ++n)
        EXPECT_EQ(v.Col[n], 80) << n;
    EXPECT_EQ(v.Col[8], 0);
    EXPECT_EQ(v.TreeWidth, ViewerRegValues{}.TreeWidth);
}

TEST(ViewerRegistry, EveryValueSurvivesWriteAndRead) {
    ViewerRegValues w;
    w.FormWidth = 1200, w.FormHeight = 800, w.FormTop = 33, w.FormLeft = 44;
    w.TreeWidth = 301, w.TreeHeight = 302, w.CalendarWidth = 303, w.CalendarHeight = 304;
    w.HotTrack = true, w.PreviewBar = 1, w.History = 305;
    w.DayStart = 7.5 / 24, w.DayEnd = 18.25 / 24;
    w.View_AlwaysPurge = true, w.View_PurgePrevious = true;
    w.DefaultUserColor = 0x00123456, w.DefaultDayHoursText = "7.50", w.DefaultWeekHoursText = "37.50";
    w.CalendarFirstDay = 1, w.GradientFill = true, w.GradientTop = 1, w.GradientBottom = 2;
    w.SplitHeight = 111, w.SplitWidth = 222, w.SplitStyle = "Vertical", w.Filter = "*.dxf";
    w.TimeFormat = 1, w.DisplayColors = false, w.VisualStyleFile = "style.xml", w.SearchBar = false;
    w.ShowScriptMaker = true, w.DisplayPrecision = 3, w.RoundTo = 15, w.ReportMinutes = 9;
    w.ChartByMinutes = true, w.ExcelFormatName = "Excel 97";
    // Nine widths, Col[0] to Col[8], written as Col1 to Col8 and read back whole.
    w.Col = {16, 91, 92, 93, 94, 95, 96, 97, 0};
    RegistryKey key;
    EXPECT_TRUE(WriteToWendrakeReg_Size(key, w).empty());
    // The value names keep write order, from Form Width to Col8.
    EXPECT_EQ(key.ValueNames().front(), "Form Width");
    EXPECT_EQ(key.ValueNames().back(), "Col8");
    EXPECT_EQ(key.GetDataType("Default Day Hours"), ValueKind::Binary);

    ViewerRegValues r;
    ReadFromWendrakeReg_Size(key, Settings{}, kWork, r);
    EXPECT_EQ(r.FormWidth, 1200);
    EXPECT_EQ(r.FormHeight, 800);
    EXPECT_EQ(r.FormTop, 33);
    EXPECT_EQ(r.FormLeft, 44);
    EXPECT_EQ(r.TreeWidth, 301);
    EXPECT_EQ(r.TreeHeight, 302);
    EXPECT_EQ(r.CalendarWidth, 303);
    EXPECT_EQ(r.CalendarHeight, 304);
    EXPECT_TRUE(r.HotTrack);
    EXPECT_EQ(r.PreviewBar, 1);
    EXPECT_EQ(r.History, 305);
    EXPECT_EQ(r.DayStart, w.DayStart);
    EXPECT_EQ(r.DayEnd, w.DayEnd);
    EXPECT_TRUE(r.View_AlwaysPurge);
    EXPECT_TRUE(r.View_PurgePrevious);
    EXPECT_EQ(r.DefaultUserColor, 0x00123456u);
    EXPECT_EQ(r.DefaultDayHoursText, "7.50");
    EXPECT_EQ(r.DefaultWeekHoursText, "37.50");
    EXPECT_EQ(r.CalendarFirstDay, 1);
    EXPECT_TRUE(r.GradientFill);
    EXPECT_EQ(r.GradientTop, 1u);
    EXPECT_EQ(r.GradientBottom, 2u);
    EXPECT_EQ(r.SplitHeight, 111);
    EXPECT_EQ(r.SplitWidth, 222);
    EXPECT_EQ(r.SplitStyle, "Vertical");
    EXPECT_EQ(r.Filter, "*.dxf");
    EXPECT_EQ(r.TimeFormat, 1);
    EXPECT_FALSE(r.DisplayColors);
    EXPECT_EQ(r.VisualStyleFile, "style.xml");
    EXPECT_FALSE(r.SearchBar);
    EXPECT_TRUE(r.ShowScriptMaker);
    EXPECT_EQ(r.DisplayPrecision, 3);
    EXPECT_EQ(r.RoundTo, 15);
    EXPECT_EQ(r.ReportMinutes, 9);
    EXPECT_TRUE(r.ChartByMinutes);
    EXPECT_EQ(r.ExcelFormatName, "Excel 97");
    EXPECT_EQ(r.Col, w.Col);
}

TEST(ViewerRegistry, PositionsLeftOfThePrimaryScreenSurvive) {
    ViewerRegValues w;
    w.FormLeft = -1200;
    w.FormTop = -40;
    RegistryKey key;
    WriteToWendrakeReg_Size(key, w);
    ViewerRegValues r;
    ReadFromWendrakeReg_Size(key, Settings{}, kWork, r);
    EXPECT_EQ(r.FormLeft, -1200);
    EXPECT_EQ(r.FormTop, -40);
    r.FormWidth = 1000, r.FormHeight = 700;
    // The saved window at (-1200, -40) lies on the screen spanning -1280 to 0 across and -100 to
    // 924 down, so fitting keeps it there.
    FitWindowToScreens(r, kWork, {{-1280, -100, 1280, 1024}, kWork});
    EXPECT_EQ(r.FormLeft, -1200);
    EXPECT_EQ(r.FormTop, -40);
}

TEST(ViewerRegistry, HoursReadAsDwordOrDouble) {
    struct Case {
        bool dword;
        double value;
        const char *text;
    } cases[] = {{true, 7, "7.00"}, {false, 7.5, "7.50"}, {false, 7.125, "7.13"}, {true, 40, "40.00"}};
    for (const Case &c : cases) {
        RegistryKey key;
        if (c.dword)
            key.WriteInteger("Default Day Hours", static_cast<uint32_t>(c.value));
        else
            key.WriteFloat("Default Day Hours", c.value);
        ViewerRegValues v;
        v.DefaultWeekHoursText = "99.00";
        ReadFromWendrakeReg_Size(key, Settings{}, kWork, v);
        EXPECT_EQ(v.DefaultDayHoursText, c.text);
        // The preset "99.00" is replaced, since the key has no week hours.
        EXPECT_EQ(v.DefaultWeekHoursText, "40.00"); // missing in a present key
    }
}

TEST(ViewerRegistry, ValueOfAnotherKindReadsAsMissing) {
    RegistryKey key;
    key.WriteString("Time Format", "0");
    key.WriteString("Form Width", "1200");
    key.WriteInteger("Filter", 3);
    ViewerRegValues v;
    ReadFromWendrakeReg_Size(key, Settings{}, kWork, v);
    // Each wrongly kinded value reads as a missing one: TimeFormat 1, FormWidth 0 and Filter
    // "*.dwg", the same as the empty key gives.
    EXPECT_EQ(v.TimeFormat, 1);
    EXPECT_EQ(v.FormWidth, 0);
    EXPECT_EQ(v.Filter, "*.dwg");
}

TEST(ViewerRegistry, HoursThatDoNotConvertAreSkippedAndTheRestWritten) {
    ViewerRegValues v;
    v.DefaultDayHoursText = "eight";
    v.ExcelFormatName = "Excel 2007";
    RegistryKey key;
    const std::vector<std::string> skipped = WriteToWendrakeReg_Size(key, v);
    // Only the name that failed is skipped and returned; the rest of the key is still written.
    EXPECT_EQ(skipped, std::vector<std::string>{"Default Day Hours"});
    EXPECT_FALSE(key.ValueExists("Default Day Hours"));
    // Week hours are written as a float, read here as 40.0.
    EXPECT_EQ(key.ReadFloat("Default Week Hours"), 40.0);
    EXPECT_TRUE(key.ValueExists("Col8"));
    // "Excel 2007" is not one of the names written.
    EXPECT_FALSE(key.ValueExists("Excel Format"));
}

TEST(ViewerRegistry, FitWindowToScreens) {
    // Side by side: the second screen spans 1600 to 2880 across and 0 to 1024 down.
    const std::vector<ScreenRect> two{{0, 0, 1600, 1000}, {1600, 0, 1280, 1024}};
    struct Case {
        const char *what;
        int left, top, width, height;
        int wantLeft, wantTop, wantWidth, wantHeight;
    } cases[] = {
        {"usable, first screen", 50, 60, 1200, 800, 50, 60, 1200, 800},
        {"usable, second screen", 1700, 100, 1000, 700, 1700, 100, 1000, 700},
        {"size missing", 50, 60, 0, 0, 50, 60, 1580, 980},
        {"too small", 50, 60, 200, 900, 50, 60, 1580, 980},
        {"right of every screen", 4000, 60, 1200, 800, 10, 10, 1200, 800},
        {"above every screen, too low", 100, -500, 1200, 400, 10, 10, 1580, 980},
        {"title bar below the screens", 100, 1100, 1200, 800, 10, 10, 1200, 800},
    };
    for (const Case &c : cases) {
        ViewerRegValues v;
        v.FormLeft = c.left, v.FormTop = c.top, v.FormWidth = c.width, v.FormHeight = c.height;
        FitWindowToScreens(v, kWork, two);
        EXPECT_EQ(v.FormLeft, c.wantLeft) << c.what;
        EXPECT_EQ(v.FormTop, c.wantTop) << c.what;
        EXPECT_EQ(v.FormWidth, c.wantWidth) << c.what;
        EXPECT_EQ(v.FormHeight, c.wantHeight) << c.what;
    }
}

TEST(ViewerRegistry, TheFrameIsKeptInsideTheWorkArea) {
    // The work area runs from 24 to 768 down.
    const ScreenRect work{0, 24, 1024, 744}; // a panel above
    struct Case {
        const char *what;
        ScreenRect frame;
        int minWidth, minHeight;
        ScreenRect want;
    } cases[] = {
        {"inside", {10, 40, 800, 600}, 640, 480, {10, 40, 800, 600}},
        {"first run at 1024 x 768: taller than the work area",
         {10, 10, 1012, 773},
         640,
         480,
         {10, 24, 1012, 744}},
        {"wider than the work area", {10, 30, 1300, 600}, 640, 480, {0, 30, 1024, 600}},
        {"past the right and bottom edges", {500, 500, 800, 600}, 640, 480, {224, 168, 800, 600}},
        {"title bar above the work area", {-30, 0, 800, 600}, 640, 480, {0, 24, 800, 600}},
        {"the smallest window wins; its top-left stays on the screen",
         {10, 10, 1012, 773},
         1100,
         800,
         {0, 24, 1100, 800}},
    };
    for (const Case &c : cases) {
        const ScreenRect got = FitFrameToWorkArea(c.frame, work, c.minWidth, c.minHeight);
        EXPECT_EQ(std::vector<int>({got.left, got.top, got.width, got.height}),
                  std::vector<int>({c.want.left, c.want.top, c.want.width, c.want.height}))
            << c.what;
    }
}

TEST(ViewerRegistry, PaneSizesAreClampedToTheWorkArea) {
    ViewerRegValues v;
    v.TreeWidth = 90000, v.History = 5000, v.PreviewBar = 0, v.SplitHeight = -3, v.Col[3] = 70000;
    // Traced: widths are capped at the work width and heights at the work height, so 90000 and
    // 70000 become 1600 and 5000 becomes 1000; 0 and -3 are raised to 1.
    FitWindowToScreens(v, kWork, {kWork});
    EXPECT_EQ(v.TreeWidth, 1600);
    EXPECT_EQ(v.History, 1000);
    EXPECT_EQ(v.PreviewBar, 1);
    EXPECT_EQ(v.SplitHeight, 1);
    EXPECT_EQ(v.Col[3], 1600);
}

} // namespace
} // namespace wd
