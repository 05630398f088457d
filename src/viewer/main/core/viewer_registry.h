// The viewer's own key "Main Form": window geometry, pane sizes, display choices and defaults for
// new users. Read once while the main window is built, written when it closes.
#pragma once

#include "platform/settings/key_store.h"
#include "shared/settings.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wd {

inline constexpr const char *kMainFormKey = "Main Form";

struct ScreenRect {
    int left = 0, top = 0, width = 0, height = 0;
    int Right() const { return left + width; }
    int Bottom() const { return top + height; }
};

// Every value of the key. The initial values are the window's design; a read that leaves a value
// "unchanged" keeps what is here.
struct ViewerRegValues {
    int FormWidth = 1010, FormHeight = 710, FormTop = 10, FormLeft = 10;
    int TreeWidth = 240;     // folder-tree pane width
    int TreeHeight = 300;    // chart pane height
    int CalendarWidth = 214; // calendar pane
    int CalendarHeight = 330;
    bool HotTrack = false;
    int PreviewBar = 200; // thumbnail pane width
    int History = 330;    // lower area height
    double DayStart = 1.0 / 3.0;
    double DayEnd = 17.0 / 24.0;
    bool View_AlwaysPurge = false;
    bool View_PurgePrevious = false;
    uint32_t DefaultUserColor = 0x0004E29F;
    std::string DefaultDayHoursText = "8.00";
    std::string DefaultWeekHoursText = "40.00";
    int CalendarFirstDay = 0; // 0 Sunday .. 6 Saturday
    bool GradientFill = false;
    uint32_t GradientTop = 0x00FFFFFF;
    uint32_t GradientBottom = 0x00C0C0C0;
    int SplitHeight = 150;
    int SplitWidth = 350;
    std::string SplitStyle = "Horizontal";
    std::string Filter = "*.dwg";
    int TimeFormat = 0; // 0 Hours, 1 Days
    bool DisplayColors = true;
    std::string VisualStyleFile;
    bool SearchBar = true;
    bool ShowScriptMaker = false;
    int DisplayPrecision = 2;
    int RoundTo = 0;
    int ReportMinutes = 0;
    bool ChartByMinutes = false;
    std::string ExcelFormatName; // "Excel 5", "Excel 97" or empty
    // Summary grid column widths; [0] is fixed at 16 and [8] at 0 after the read.
    std::array<int, 9> Col{16, 120, 80, 80, 60, 120, 120, 70, 0};

    bool operator==(const ViewerRegValues &) const = default;
};

// The desktop's work area of the primary screen; on a first run the window fills it less 20.
void ReadFromWendrakeReg_Size(const std::optional<RegistryKey> &key, const Settings &settings,
                              const ScreenRect &workArea, ViewerRegValues &v);

// Writes every value in the table's order. A value that does not convert (an hours text) is
// skipped and named in the result; the others are still written.
std::vector<std::string> WriteToWendrakeReg_Size(RegistryKey &key, const ViewerRegValues &v);

// Smallest window the frame is usable in.
inline constexpr int kMinFormWidth = 640;
inline constexpr int kMinFormHeight = 480;

// Makes stored geometry usable on the screens there are now: a size missing or too small takes
// the first-run default, a window on no screen is moved onto the primary work area, pane sizes
// are clamped to it.
void FitWindowToScreens(ViewerRegValues &v, const ScreenRect &workArea,
                        const std::vector<ScreenRect> &screens);

// A window's outer rectangle (frame included) inside the work area: no larger than it (down to
// minimum, which wins), then moved onto it.
ScreenRect FitFrameToWorkArea(ScreenRect frame, const ScreenRect &workArea, int minWidth, int minHeight);

} // namespace wd
