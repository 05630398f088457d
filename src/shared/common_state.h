// The shared globals both programs carry: settings, lists, the user and the diagnostic log.
#pragma once

#include "platform/files/file_utils.h"
#include "platform/log/diagnostic_log.h"
#include "platform/log/prompter.h"
#include "platform/settings/string_list.h"
#include "platform/time/clock.h"
#include "shared/line_cipher.h"
#include "shared/settings.h"

#include <functional>
#include <string>
#include <string_view>

namespace wd {

struct CommonState {
    CommonState(ProgramKind kind, const Clock &clock) : program(kind), clock(&clock), log(clock, {}) {}

    ProgramKind program;
    const Clock *clock;
    DiagnosticLog log;
    RandomSaltSource Salts; // the line cipher's salts, seeded once per program
    Settings settings;
    StringList ApplicationList;
    StringList ExtensionList;
    StringList TaskList{true};
    StringList ActivityList{true};
    std::string UserDataFolder;
    std::string CurrentUser;
    std::string ProgramFolder; // folder holding Configure/Wendrake.ini (the timer's folder)
    // A document's creation date-time (0: unknown); the purge of outdated history keys on it.
    std::function<DateTime(const std::string &)> FileCreated = GetFileCreationDate;
};

// Reads the settings file into state (defaults for missing keys, lists rewritten per program).
IniReadOutcome ReadIniSettings(const std::string &path, CommonState &state);
// "<path> cannot be read: <why>.": a settings file that is there but cannot be read (the text for
// a missing one is "<path> file not found.").
std::string UnreadableFileText(const std::string &path, const std::string &why);
// UnreadableFileText of a file that is there but does not read; empty when it reads or is not there.
std::string UnreadableFileNote(const std::string &path);
// Shows the messages the outcome asks for; true when the program must end.
bool ReportIniProblems(const std::string &path, const IniReadOutcome &outcome, Prompter &prompter);
// Folder of TaskList.txt and ActivityList.txt: the common folder when placedBy (TaskList.txt at
// start) is there, else its "Session Log" subfolder.
std::string NameListFolder(const std::string &commonFileLocation, std::string_view placedBy = "TaskList.txt");
// Replaces the list with the lines of the file; a missing file gives an empty list.
void LoadNameList(StringList &list, const std::string &path);
// The shared start-up: file-system check, user data folder, the timer's settings, the user.
// False when the program must end (the message was shown).
bool InitCommonOps(CommonState &state, Prompter &prompter);

} // namespace wd
