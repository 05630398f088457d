// The settings file Configure/Wendrake.ini that both programs read, and the two name lists.
#pragma once

#include "platform/settings/string_list.h"

#include <string>

namespace wd {

enum class ProgramKind { Timer, Viewer };

// Values of [Install], [Purge] and [Timers]. Before the first read everything is zero, false and
// empty; the reader's defaults apply to keys missing from the file.
struct Settings {
    std::string CommonFileLocation;
    std::string PrivacyCode;
    std::string LinePrefix; // PrivacyCode + "WD4_"
    std::string InstallUpdate;
    bool RetainPercents = false;
    bool View_AlwaysPurge = false;
    bool View_PurgePrevious = false;
    bool Log_AlwaysPurge = false;
    bool Log_PurgePrevious = false;
    bool ComparePath = false;
    int Latency = 0;
    int IdleTimer = 0;
    int ActivityTimer = 0;
    int DaysInRecent = 0;
    bool TaskPrompt = false;
    bool TaskRePrompt = false;
    bool TaskPromptOnSessionStart = false;
    bool ActivityPrompt = false;
    bool ActivityUseDefault = false;
    std::string ActivityDefault;
    bool ProhibitActivityIncrementing = false;
    bool ExtendedDisplay = false;
    bool AllowDisplayTimer = false;
};

// What reading the settings file found; the caller reports it (ReportIniProblems).
struct IniReadOutcome {
    bool fileMissing = false;
    std::string unreadable; // why a settings file that is there cannot be read
    bool commonLocationMissing = false;
    bool installRequested = false; // [Install] Install_Update = "Install"
    bool readError = false;
};

} // namespace wd
