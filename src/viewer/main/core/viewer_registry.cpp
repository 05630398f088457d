/*
 * Reads and writes the "Main Form" key through one table, kMainFormValues. Each row pairs a value
 * name with a storage kind, a field of ViewerRegValues (or a column of Col), and what a read
 * supplies when the whole key or only that value is absent. ReadFromWendrakeReg_Size walks the
 * table, reading through ReadValue and falling back through ApplyDefault. WriteToWendrakeReg_Size
 * walks the same rows in the same order and gets each field back through NumberOf and TextOf.
 * Assign is where every read or default lands, so a new value needs only a row whose kind fits its
 * field, which a static_assert checks. FitWindowToScreens and FitFrameToWorkArea repair geometry
 * already read.
 */
#include "viewer/main/core/viewer_registry.h"

#include "platform/text/format.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <variant>

namespace wd {

namespace {

// How a value is stored: Dword a REG_DWORD integer, Bool a DWORD 0 or 1, String text, Double the
// 8 bytes of an IEEE double; Hours an hours text stored as a Double that older keys hold as a Dword.
enum class RegKind { Dword, Bool, String, Double, Hours };

// Summary grid column n (the widths are one array).
struct ColumnWidth {
    // Index into the nine-entry Col array; the table names columns 1 to 8, and the read later
    // overwrites 0 and 8.
    size_t column;
};

using V = ViewerRegValues;
using RegField = std::variant<int V::*, uint32_t V::*, bool V::*, double V::*, std::string V::*, ColumnWidth>;

// What a read gives a value that is not there.
struct RegDefault {
    // Unchanged keeps the field's current value (its initial value in ViewerRegValues or an
    // earlier read). Constant uses number or text. The WorkArea kinds derive from the primary work
    // area, and SettingsFile copies one bool of Settings.
    enum class From { Unchanged, Constant, WorkAreaWidth, WorkAreaHeight, SettingsFile };
    From from = From::Unchanged;
    double number = 0;
    // Which of number or text is used is decided by the field's type in Assign, not by which one
    // was set: Is("8.00") leaves number 0, and a string field reads only text.
    std::string_view text;
    bool Settings::*setting = nullptr;
};

constexpr RegDefault Unchanged{};
// Is(10) and Is(1.0 / 3.0) take this overload through the int-to-double conversion; a string
// literal takes the string_view one.
constexpr RegDefault Is(double n) {
    return {RegDefault::From::Constant, n, {}, nullptr};
}
constexpr RegDefault Is(std::string_view text) {
    return {RegDefault::From::Constant, 0, text, nullptr};
}
constexpr RegDefault FromSettings(bool Settings::*setting) {
    return {RegDefault::From::SettingsFile, 0, {}, setting};
}
constexpr RegDefault WorkAreaWidth{RegDefault::From::WorkAreaWidth, 0, {}, nullptr};
constexpr RegDefault WorkAreaHeight{RegDefault::From::WorkAreaHeight, 0, {}, nullptr};

// keyMissing applies when the key could not be opened at all. valueMissing applies when the key is
// there but this value is absent or of another kind. "Time Format", for instance, becomes 0
// without a key but 1 with a key that lacks it.
struct RegValueSpec {
    std::string_view name;
    RegKind kind;
    RegField field;
    RegDefault keyMissing;
    RegDefault valueMissing;
    // Only the "Excel Format" row sets this.
    bool (*writeIf)(const V &) = nullptr; // written only when this holds
};

// An empty or unrecognised name is not written at all, so no invalid format name reaches the key.
bool KnownExcelFormat(const V &v) {
    return v.ExcelFormatName == "Excel 5" || v.ExcelFormatName == "Excel 97";
}

using K = RegKind;

// Every value of the key, in the order it is written.
constexpr RegValueSpec kMainFormValues[] = {
    {"Form Width", K::Dword, &V::FormWidth, WorkAreaWidth, Is(0)},
    {"Form Height", K::Dword, &V::FormHeight, WorkAreaHeight, Is(0)},
    {"Form Top", K::Dword, &V::FormTop, Is(10), Is(0)},
    {"Form Left", K::Dword, &V::FormLeft, Is(10), Is(0)},
    {"Tree Width", K::Dword, &V::TreeWidth, Unchanged, Unchanged},
    {"Tree Height", K::Dword, &V::TreeHeight, Unchanged, Unchanged},
    {"Calendar Width", K::Dword, &V::CalendarWidth, Unchanged, Unchanged},
    {"Calendar Height", K::Dword, &V::CalendarHeight, Unchanged, Unchanged},
    {"Hot Track", K::Bool, &V::HotTrack, Unchanged, Unchanged},
    {"PreviewBar", K::Dword, &V::PreviewBar, Unchanged, Unchanged},
    {"History", K::Dword, &V::History, Unchanged, Unchanged},
    {"DayStart", K::Double, &V::DayStart, Is(1.0 / 3.0), Is(1.0 / 3.0)},
    {"DayEnd", K::Double, &V::DayEnd, Is(17.0 / 24.0), Is(17.0 / 24.0)},
    {"View_AlwaysPurge", K::Bool, &V::View_AlwaysPurge, Is(0), FromSettings(&Settings::View_AlwaysPurge)},
    {"View_PurgePrevious", K::Bool, &V::View_PurgePrevious, Is(0),
     FromSettings(&Settings::View_PurgePrevious)},
    {"Default Color", K::Dword, &V::DefaultUserColor, Is(0x0004E29F), Is(255)},
    {"Default Day Hours", K::Hours, &V::DefaultDayHoursText, Is("8.00"), Is("8.00")},
    {"Default Week Hours", K::Hours, &V::DefaultWeekHoursText, Is("40.00"), Is("40.00")},
    {"Default Calendar Day", K::Dword, &V::CalendarFirstDay, Is(0), Is(0)},
    {"Gradient Fill", K::Bool, &V::GradientFill, Unchanged, Unchanged},
    {"Gradient Top", K::Dword, &V::GradientTop, Unchanged, Unchanged},
    {"Gradient Bottom", K::Dword, &V::GradientBottom, Unchanged, Unchanged},
    {"Split Height", K::Dword, &V::SplitHeight, Is(150), Is(150)},
    {"Split Width", K::Dword, &V::SplitWidth, Is(350), Is(350)},
    {"Split", K::String, &V::SplitStyle, Is("Horizontal"), Is("Horizontal")},
    {"Filter", K::String, &V::Filter, Is("*.dwg"), Is("*.dwg")},
    {"Time Format", K::Dword, &V::TimeFormat, Is(0), Is(1)},
    {"Display_Colors", K::Bool, &V::DisplayColors, Is(1), Unchanged},
    {"Visual Style", K::String, &V::VisualStyleFile, Unchanged, Unchanged},
    {"Search Bar", K::Bool, &V::SearchBar, Is(1), Unchanged},
    {"Display Script Maker", K::Bool, &V::ShowScriptMaker, Is(0), Is(0)},
    {"Display Precision", K::Dword, &V::DisplayPrecision, Is(2), Is(2)},
    {"RoundTo", K::Dword, &V::RoundTo, Is(0), Is(0)},
    // Without a key the reports page keeps what it was built with.
    {"Report Minutes", K::Dword, &V::ReportMinutes, Unchanged, Is(5)},
    {"Chart by Minutes", K::Bool, &V::ChartByMinutes, Unchanged, Is(0)},
    {"Excel Format", K::String, &V::ExcelFormatName, Unchanged, Unchanged, KnownExcelFormat},
    {"Col1", K::Dword, ColumnWidth{1}, Unchanged, Is(80)},
    {"Col2", K::Dword, ColumnWidth{2}, Is(65), Is(80)},
    {"Col3", K::Dword, ColumnWidth{3}, Is(65), Is(80)},
    {"Col4", K::Dword, ColumnWidth{4}, Is(65), Is(80)},
    {"Col5", K::Dword, ColumnWidth{5}, Is(65), Is(80)},
    {"Col6", K::Dword, ColumnWidth{6}, Is(65), Is(80)},
    {"Col7", K::Dword, ColumnWidth{7}, Is(65), Is(80)},
    {"Col8", K::Dword, ColumnWidth{8}, Is(65), Is(80)},
};

// Texts are stored as strings or hours, every other field by its own kind.
constexpr bool KindFitsField(const RegValueSpec &s) {
    // Hours rows need a string field because hours are kept as text and converted only at the
    // registry boundary.
    switch (s.kind) {
    case RegKind::Dword:
        return std::holds_alternative<int V::*>(s.field) || std::holds_alternative<uint32_t V::*>(s.field) ||
               std::holds_alternative<ColumnWidth>(s.field);
    case RegKind::Bool:
        return std::holds_alternative<bool V::*>(s.field);
    case RegKind::Double:
        return std::holds_alternative<double V::*>(s.field);
    case RegKind::String:
    case RegKind::Hours:
        return std::holds_alternative<std::string V::*>(s.field);
    }
    return false;
}
// A row whose kind does not match its field fails to compile rather than being cast at run time;
// TextOf's std::get relies on this for String and Hours rows.
static_assert(std::ranges::all_of(kMainFormValues, KindFitsField));

// A DWORD holds a signed integer as its 32 bits, so a window left of or above the primary
// screen keeps its negative position.
int ToInt(uint32_t n) {
    // For example, 0xFFFFFFF6 reads back as -10, the value WriteToWendrakeReg_Size stores for a
    // left edge of -10.
    return static_cast<int32_t>(n);
}

// "Default Day Hours" and "Default Week Hours" are doubles, but older keys hold a DWORD.
std::optional<std::string> ReadHours(const RegistryKey &key, std::string_view name) {
    // A DWORD 8 becomes "8.00" and a double 37.5 becomes "37.50". A reader's nullopt makes the
    // caller treat the value as missing.
    if (key.GetDataType(name) == ValueKind::Dword) {
        if (std::optional<uint32_t> n = key.ReadInteger(name))
            return FormatFloat("0.00", static_cast<double>(*n));
        return std::nullopt;
    }
    if (std::optional<double> d = key.ReadFloat(name))
        return FormatFloat("0.00", *d);
    return std::nullopt;
}

// Puts a number or text into the value's field.
void Assign(V &v, const RegField &field, double number, std::string_view text) {
    // Integer and column fields truncate number, bool fields take any nonzero number as true, and
    // string fields copy text. A uint32_t colour passes through double without loss, since a
    // double holds every 32-bit integer exactly.
    std::visit(
        [&](auto f) {
            using F = decltype(f);
            if constexpr (std::is_same_v<F, ColumnWidth>)
                v.Col[f.column] = static_cast<int>(number);
            else if constexpr (std::is_same_v<F, std::string V::*>)
                v.*f = std::string(text);
            else if constexpr (std::is_same_v<F, bool V::*>)
                v.*f = number != 0;
            else
                v.*f = static_cast<std::remove_reference_t<decltype(v.*f)>>(number);
        },
        field);
}

// WorkAreaWidth with a work area from left 0 and 1920 wide gives 1900; with 1024 wide, max(1004,
// 1010) gives 1010. Height works the same way with a floor of 710.
void ApplyDefault(const RegValueSpec &s, const RegDefault &d, const Settings &settings,
                  const ScreenRect &work, V &v) {
    switch (d.from) {
    case RegDefault::From::Unchanged:
        return;
    case RegDefault::From::Constant:
        Assign(v, s.field, d.number, d.text);
        return;
    case RegDefault::From::WorkAreaWidth:
        Assign(v, s.field, std::max(work.Right() - 20, 1010), {});
        return;
    case RegDefault::From::WorkAreaHeight:
        Assign(v, s.field, std::max(work.Bottom() - 20, 710), {});
        return;
    case RegDefault::From::SettingsFile:
        // Used by the purge switches: a key that exists without them takes the settings file's
        // choice instead of a constant.
        Assign(v, s.field, settings.*d.setting ? 1 : 0, {});
        return;
    }
}

// False when the value is missing or of a kind its reader cannot read.
bool ReadValue(const RegistryKey &key, const RegValueSpec &s, V &v) {
    // The return value decides whether the caller falls back to valueMissing, so a read of the
    // wrong type behaves like an absent value.
    switch (s.kind) {
    case RegKind::Dword: {
        std::optional<uint32_t> n = key.ReadInteger(s.name);
        if (!n)
            return false;
        // Colours are unsigned; sizes and positions signed.
        const bool isUnsigned = std::holds_alternative<uint32_t V::*>(s.field);
        // Signed fields go through ToInt so stored negatives come back negative; colour fields
        // keep all 32 bits as unsigned.
        Assign(v, s.field, isUnsigned ? static_cast<double>(*n) : ToInt(*n), {});
        return true;
    }
    case RegKind::Bool: {
        std::optional<bool> b = key.ReadBool(s.name);
        if (b)
            Assign(v, s.field, *b ? 1 : 0, {});
        return b.has_value();
    }
    case RegKind::String: {
        std::optional<std::string> t = key.ReadString(s.name);
        if (t)
            Assign(v, s.field, 0, *t);
        return t.has_value();
    }
    case RegKind::Double: {
        std::optional<double> d = key.ReadFloat(s.name);
        if (d)
            Assign(v, s.field, *d, {});
        return d.has_value();
    }
    case RegKind::Hours: {
        std::optional<std::string> t = ReadHours(key, s.name);
        if (t)
            Assign(v, s.field, 0, *t);
        return t.has_value();
    }
    }
    return false;
}

// The field's value as a number (integers, booleans, doubles) or its text.
double NumberOf(const V &v, const RegField &field) {
    return std::visit(
        [&](auto f) -> double {
            using F = decltype(f);
            if constexpr (std::is_same_v<F, ColumnWidth>)
                return v.Col[f.column];
            else if constexpr (std::is_same_v<F, std::string V::*>)
                return 0;
            else
                return static_cast<double>(v.*f);
        },
        field);
}

// std::get throws if the field is not a string member; the static_assert ensures only String and
// Hours rows reach here.
const std::string &TextOf(const V &v, const RegField &field) {
    return v.*std::get<std::string V::*>(field);
}

} // namespace

// The fields keep their prior contents wherever the chosen default is Unchanged, so the caller's
// initial ViewerRegValues matters.
void ReadFromWendrakeReg_Size(const std::optional<RegistryKey> &key, const Settings &settings,
                              const ScreenRect &workArea, ViewerRegValues &v) {
    // A value of another kind than its reader expects reads as missing.
    for (const RegValueSpec &s : kMainFormValues) {
        // Without a key, every row takes its keyMissing default; with a key, only rows that fail
        // to read take valueMissing.
        if (!key)
            ApplyDefault(s, s.keyMissing, settings, workArea, v);
        else if (!ReadValue(*key, s, v))
            ApplyDefault(s, s.valueMissing, settings, workArea, v);
    }
    // A first day outside 0 to 6, from the key or a default, falls back to 0.
    if (v.CalendarFirstDay < 0 || v.CalendarFirstDay > 6)
        v.CalendarFirstDay = 0;
    // Columns 0 and 8 end at 16 and 0 whatever the key held, including a value read for "Col8".
    v.Col[0] = 16;
    v.Col[8] = 0;
}

// The result lists the names of hours values whose text did not parse; an empty result means every
// row passing its writeIf was written.
std::vector<std::string> WriteToWendrakeReg_Size(RegistryKey &key, const ViewerRegValues &v) {
    std::vector<std::string> skipped;
    for (const RegValueSpec &s : kMainFormValues) {
        if (s.writeIf && !s.writeIf(v))
            continue;
        switch (s.kind) {
        case RegKind::Dword: {
            const double n = NumberOf(v, s.field);
            const bool isUnsigned = std::holds_alternative<uint32_t V::*>(s.field);
            // Signed fields are stored as their two's-complement bits: -10 becomes 0xFFFFFFF6,
            // which ToInt reads back as -10.
            key.WriteInteger(s.name, isUnsigned ? static_cast<uint32_t>(n)
                                                : static_cast<uint32_t>(static_cast<int>(n)));
            break;
        }
        case RegKind::Bool:
            key.WriteBool(s.name, NumberOf(v, s.field) != 0);
            break;
        case RegKind::String:
            key.WriteString(s.name, TextOf(v, s.field));
            break;
        case RegKind::Double:
            key.WriteFloat(s.name, NumberOf(v, s.field));
            break;
        case RegKind::Hours:
            // "8.00" is written as the double 8.0; text such as "eight" is not written and its
            // name goes into the result.
            if (std::optional<double> d = ParseFloat(TextOf(v, s.field)))
                key.WriteFloat(s.name, *d);
            else
                skipped.emplace_back(s.name);
            break;
        }
    }
    return skipped;
}

void FitWindowToScreens(ViewerRegValues &v, const ScreenRect &workArea,
                        const std::vector<ScreenRect> &screens) {
    // The replacement size is the same work-area rule the first-run default uses.
    if (v.FormWidth < kMinFormWidth || v.FormHeight < kMinFormHeight) {
        v.FormWidth = std::max(workArea.Right() - 20, 1010);
        v.FormHeight = std::max(workArea.Bottom() - 20, 710);
    }
    // On a screen: enough of the window shows there to grab and move it.
    bool onScreen = false;
    // Overlaps are computed in long long so a far-off left plus width cannot overflow int. On a
    // 1920×1080 screen at 0,0, a window with left 1850 and width 1010 overlaps by 70 pixels, under
    // 100, so it does not count as on that screen. The top edge must also lie inside the screen,
    // keeping the title bar reachable.
    for (const ScreenRect &s : screens) {
        long long w =
            std::min<long long>(s.Right(), 1LL * v.FormLeft + v.FormWidth) - std::max(s.left, v.FormLeft);
        long long h =
            std::min<long long>(s.Bottom(), 1LL * v.FormTop + v.FormHeight) - std::max(s.top, v.FormTop);
        if (w >= 100 && h >= 50 && v.FormTop >= s.top && v.FormTop < s.Bottom())
            onScreen = true;
    }
    // Only the position moves; the size checked above is kept.
    if (!onScreen) {
        v.FormLeft = workArea.left + 10;
        v.FormTop = workArea.top + 10;
    }
    // The max(1, …) keeps the clamp's upper bound at least its lower one when the work area
    // reports zero width or height, as std::clamp requires.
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
    for (size_t n = 1; n <= 7; ++n)
        v.Col[n] = std::clamp(v.Col[n], 0, std::max(0, workArea.width));
}

// For example, work area 0,0,1280×720 and frame 100,50,1400×800 with minimum 640×480 give
// 0,0,1280×720. With a 600-wide work area the width stays 640, and left becomes the work area's
// left so the right edge overflows instead.
ScreenRect FitFrameToWorkArea(ScreenRect frame, const ScreenRect &workArea, int minWidth, int minHeight) {
    frame.width = std::max(minWidth, std::min(frame.width, workArea.width));
    frame.height = std::max(minHeight, std::min(frame.height, workArea.height));
    // Left and top edges win when the frame cannot fit: the title bar stays on the screen.
    frame.left = std::max(workArea.left, std::min(frame.left, workArea.Right() - frame.width));
    frame.top = std::max(workArea.top, std::min(frame.top, workArea.Bottom() - frame.height));
    return frame;
}

} // namespace wd
