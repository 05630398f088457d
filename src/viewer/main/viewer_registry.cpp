/*
 * Converts the viewer's stored layout and preference values between a registry key and a
 * ViewerRegValues record, and fits the restored window to the current screens. Reading takes each
 * value from the key and falls back, value by value, to a fixed default, to the record's prior
 * content or to the matching Settings flag. With no key at all, ReadAbsent supplies defaults sized
 * to the work area. Writing stores the record back under the same names and returns the hours
 * values it could not parse, which the form then logs. FitWindowToScreens runs after a read: it
 * resets a window that is too small, moves one that is off screen and clamps pane sizes and column
 * widths to the work area.
 */
#include "viewer/main/viewer_registry.h"

#include "platform/format.h"

#include <algorithm>
#include <cstdint>

namespace wd {

namespace {

// A DWORD holds a signed integer as its 32 bits, so a window left of or above the primary
// screen keeps its negative position.
int ToInt(uint32_t n) {
    // Example: a stored 0xFFFFFFF6 comes back as -10.
    return static_cast<int32_t>(n);
}

// "Default Day Hours" and "Default Week Hours" are doubles, but older keys hold a DWORD.
std::optional<std::string> ReadHours(const RegistryKey &key, const char *name) {
    // A DWORD is formatted with two decimals, so a stored 8 gives "8.00". A value of any other
    // kind goes through ReadFloat instead, so a stored 7.5 gives "7.50".
    if (key.GetDataType(name) == ValueKind::Dword) {
        if (std::optional<uint32_t> n = key.ReadInteger(name))
            return FormatFloat("0.00", static_cast<double>(*n));
        // A DWORD that cannot be read yields nullopt without trying the float reader, so the
        // caller's default applies.
        return std::nullopt;
    }
    if (std::optional<double> d = key.ReadFloat(name))
        return FormatFloat("0.00", *d);
    return std::nullopt;
}

// Fills the values used when the viewer's key does not exist: a window 10 pixels in from the
// origin, sized to the work area less 20 but at least 1010 by 710, plus default day times, hours,
// splits and column widths. Fields not set here keep whatever the record held before the call.
void ReadAbsent(const ScreenRect &work, ViewerRegValues &v) {
    v.FormTop = 10;
    v.FormLeft = 10;
    // Example: a work area whose right edge is 1920 gives 1900, while one ending at 1024 gives
    // 1004, which is raised to 1010.
    v.FormWidth = std::max(work.Right() - 20, 1010);
    v.FormHeight = std::max(work.Bottom() - 20, 710);
    // Day times are fractions of a day: 1/3 is 8:00 and 17/24 is 17:00.
    v.DayStart = 1.0 / 3.0;
    v.DayEnd = 17.0 / 24.0;
    v.View_AlwaysPurge = false;
    v.View_PurgePrevious = false;
    v.DefaultUserColor = 0x0004E29F;
    v.DefaultDayHoursText = "8.00";
    v.DefaultWeekHoursText = "40.00";
    v.CalendarFirstDay = 0;
    v.SplitHeight = 150;
    v.SplitWidth = 350;
    v.SplitStyle = "Horizontal";
    v.Filter = "*.dwg";
    v.TimeFormat = 0;
    v.DisplayColors = true;
    v.SearchBar = true;
    v.ShowScriptMaker = false;
    v.DisplayPrecision = 2;
    v.RoundTo = 0;
    // Col[8] set here is overwritten with 0 by ReadFromWendrakeReg_Size after this returns.
    for (size_t n = 2; n <= 8; ++n)
        v.Col[n] = 65;
}

} // namespace

// Loads the record from the key, or from ReadAbsent when the key is missing. Two rules then hold
// on both paths: a first day of week outside 0..6 becomes 0, and the first and last column widths
// are fixed.
void ReadFromWendrakeReg_Size(const std::optional<RegistryKey> &key, const Settings &settings,
                              const ScreenRect &workArea, ViewerRegValues &v) {
    if (!key) {
        ReadAbsent(workArea, v);
    } else {
        // A value of another kind than its reader expects reads as missing.
        const RegistryKey &k = *key;
        // Each lambda takes the fallback used when the value is missing or of another kind.
        // Passing the field's current value as the fallback keeps whatever the record held before
        // the call.
        auto integer = [&](const char *name, int missing) {
            std::optional<uint32_t> n = k.ReadInteger(name);
            return n ? ToInt(*n) : missing;
        };
        auto boolean = [&](const char *name, bool missing) { return k.ReadBool(name).value_or(missing); };
        auto text = [&](const char *name, const std::string &missing) {
            return k.ReadString(name).value_or(missing);
        };
        // A missing size or position reads as 0. FitWindowToScreens later replaces a size under
        // the minimum and moves a window that lies on no screen.
        v.FormWidth = integer("Form Width", 0);
        v.FormHeight = integer("Form Height", 0);
        v.FormTop = integer("Form Top", 0);
        v.FormLeft = integer("Form Left", 0);
        v.TreeWidth = integer("Tree Width", v.TreeWidth);
        v.TreeHeight = integer("Tree Height", v.TreeHeight);
        v.CalendarWidth = integer("Calendar Width", v.CalendarWidth);
        v.CalendarHeight = integer("Calendar Height", v.CalendarHeight);
        v.HotTrack = boolean("Hot Track", v.HotTrack);
        v.PreviewBar = integer("PreviewBar", v.PreviewBar);
        v.History = integer("History", v.History);
        v.DayStart = k.ReadFloat("DayStart").value_or(1.0 / 3.0);
        v.DayEnd = k.ReadFloat("DayEnd").value_or(17.0 / 24.0);
        v.View_AlwaysPurge = boolean("View_AlwaysPurge", settings.View_AlwaysPurge);
        v.View_PurgePrevious = boolean("View_PurgePrevious", settings.View_PurgePrevious);
        v.DefaultUserColor = k.ReadInteger("Default Color").value_or(255);
        v.DefaultDayHoursText = ReadHours(k, "Default Day Hours").value_or("8.00");
        v.DefaultWeekHoursText = ReadHours(k, "Default Week Hours").value_or("40.00");
        v.CalendarFirstDay = integer("Default Calendar Day", 0);
        v.GradientFill = boolean("Gradient Fill", v.GradientFill);
        v.GradientTop = k.ReadInteger("Gradient Top").value_or(v.GradientTop);
        v.GradientBottom = k.ReadInteger("Gradient Bottom").value_or(v.GradientBottom);
        v.SplitHeight = integer("Split Height", 150);
        v.SplitWidth = integer("Split Width", 350);
        v.SplitStyle = text("Split", "Horizontal");
        v.Filter = text("Filter", "*.dwg");
        // Time Format falls back to 1 here but is 0 when the key is absent. ApplyRegValues treats
        // 1 as the Days format and anything else as Hours.
        v.TimeFormat = integer("Time Format", 1);
        v.DisplayColors = boolean("Display_Colors", v.DisplayColors);
        v.VisualStyleFile = text("Visual Style", v.VisualStyleFile);
        v.SearchBar = boolean("Search Bar", v.SearchBar);
        v.ShowScriptMaker = boolean("Display Script Maker", false);
        v.DisplayPrecision = integer("Display Precision", 2);
        v.RoundTo = integer("RoundTo", 0);
        v.ReportMinutes = integer("Report Minutes", 5);
        v.ChartByMinutes = boolean("Chart by Minutes", false);
        v.ExcelFormatName = text("Excel Format", v.ExcelFormatName);
        // Col1 to Col8 each fall back to 80. Col[8] read here is replaced with 0 below.
        for (size_t n = 1; n <= 8; ++n)
            v.Col[n] = integer(("Col" + std::to_string(n)).c_str(), 80);
    }
    // Example: a stored 7 or -1 becomes 0.
    if (v.CalendarFirstDay < 0 || v.CalendarFirstDay > 6)
        v.CalendarFirstDay = 0;
    // Col[0] and Col[8] never come from the key: column 0 is fixed at 16 and column 8 at 0.
    v.Col[0] = 16;
    v.Col[8] = 0;
}

// Writes every field under the names the reader uses and returns the names of the hours values
// whose text did not parse as a number; those values are not written. A signed int is stored as
// its 32-bit pattern, so -10 is written as 0xFFFFFFF6 and ToInt reads it back as -10.
std::vector<std::string> WriteToWendrakeReg_Size(RegistryKey &key, const ViewerRegValues &v) {
    std::vector<std::string> skipped;
    auto dword = [&](const char *name, int n) { key.WriteInteger(name, static_cast<uint32_t>(n)); };
    auto hours = [&](const char *name, const std::string &text) {
        if (std::optional<double> d = ParseFloat(text))
            key.WriteFloat(name, *d);
        else
            skipped.push_back(name);
    };
    dword("Form Width", v.FormWidth);
    dword("Form Height", v.FormHeight);
    dword("Form Top", v.FormTop);
    dword("Form Left", v.FormLeft);
    dword("Tree Width", v.TreeWidth);
    dword("Tree Height", v.TreeHeight);
    dword("Calendar Width", v.CalendarWidth);
    dword("Calendar Height", v.CalendarHeight);
    key.WriteBool("Hot Track", v.HotTrack);
    dword("PreviewBar", v.PreviewBar);
    dword("History", v.History);
    key.WriteFloat("DayStart", v.DayStart);
    key.WriteFloat("DayEnd", v.DayEnd);
    key.WriteBool("View_AlwaysPurge", v.View_AlwaysPurge);
    key.WriteBool("View_PurgePrevious", v.View_PurgePrevious);
    key.WriteInteger("Default Color", v.DefaultUserColor);
    hours("Default Day Hours", v.DefaultDayHoursText);
    hours("Default Week Hours", v.DefaultWeekHoursText);
    dword("Default Calendar Day", v.CalendarFirstDay);
    key.WriteBool("Gradient Fill", v.GradientFill);
    key.WriteInteger("Gradient Top", v.GradientTop);
    key.WriteInteger("Gradient Bottom", v.GradientBottom);
    dword("Split Height", v.SplitHeight);
    dword("Split Width", v.SplitWidth);
    key.WriteString("Split", v.SplitStyle);
    key.WriteString("Filter", v.Filter);
    dword("Time Format", v.TimeFormat);
    key.WriteBool("Display_Colors", v.DisplayColors);
    key.WriteString("Visual Style", v.VisualStyleFile);
    key.WriteBool("Search Bar", v.SearchBar);
    key.WriteBool("Display Script Maker", v.ShowScriptMaker);
    dword("Display Precision", v.DisplayPrecision);
    dword("RoundTo", v.RoundTo);
    dword("Report Minutes", v.ReportMinutes);
    key.WriteBool("Chart by Minutes", v.ChartByMinutes);
    // Excel Format is written only for these two names. Any other text leaves the stored value as
    // it was.
    if (v.ExcelFormatName == "Excel 5" || v.ExcelFormatName == "Excel 97")
        key.WriteString("Excel Format", v.ExcelFormatName);
    // Col[0] is not written, which matches the reader fixing it at 16.
    for (size_t n = 1; n <= 8; ++n)
        dword(("Col" + std::to_string(n)).c_str(), v.Col[n]);
    return skipped;
}

// Makes the restored window usable on the current screens. A width or height under the minimum is
// replaced by the work area less 20, but at least 1010 by 710. A window that is on no screen is
// moved 10 pixels inside the work area's top left. Pane sizes are clamped to 1..work area size and
// Col[1..7] to 0..work area width.
void FitWindowToScreens(ViewerRegValues &v, const ScreenRect &workArea,
                        const std::vector<ScreenRect> &screens) {
    if (v.FormWidth < kMinFormWidth || v.FormHeight < kMinFormHeight) {
        v.FormWidth = std::max(workArea.Right() - 20, 1010);
        v.FormHeight = std::max(workArea.Bottom() - 20, 710);
    }
    // On a screen: enough of the window shows there to grab and move it.
    bool onScreen = false;
    for (const ScreenRect &s : screens) {
        // The overlap is computed in long long so that left plus width cannot overflow int.
        // Example: a screen spanning 0..1920 and a window at left 1800 with width 1000 overlap by
        // 1920 - 1800 = 120 pixels, which is enough.
        long long w =
            std::min<long long>(s.Right(), 1LL * v.FormLeft + v.FormWidth) - std::max(s.left, v.FormLeft);
        long long h =
            std::min<long long>(s.Bottom(), 1LL * v.FormTop + v.FormHeight) - std::max(s.top, v.FormTop);
        // Besides 100 by 50 pixels of overlap, the window's top edge must lie within the screen's
        // vertical span. With several screens, one match is enough.
        if (w >= 100 && h >= 50 && v.FormTop >= s.top && v.FormTop < s.Bottom())
            onScreen = true;
    }
    if (!onScreen) {
        v.FormLeft = workArea.left + 10;
        v.FormTop = workArea.top + 10;
    }
    // A work area of zero or negative size still gives the range 1..1, so std::clamp never gets a
    // lower bound above its upper one.
    auto clampW = [&](int &n) { n = std::clamp(n, 1, std::max(1, workArea.width)); };
    auto clampH = [&](int &n) { n = std::clamp(n, 1, std::max(1, workArea.height)); };
    clampW(v.TreeWidth);
    clampW(v.CalendarWidth);
    clampW(v.PreviewBar);
    clampW(v.SplitWidth);
    clampH(v.TreeHeight);
    clampH(v.CalendarHeight);
    clampH(v.History);
    clampH(v.SplitHeight);
    // Col[0] and Col[8] are left alone here because the reader fixes them.
    for (size_t n = 1; n <= 7; ++n)
        v.Col[n] = std::clamp(v.Col[n], 0, std::max(0, workArea.width));
}

} // namespace wd
