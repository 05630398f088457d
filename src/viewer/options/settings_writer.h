// "Apply Changes": the name lists and the timer's settings file written from the page's values.
#pragma once

#include "viewer/options/options_values.h"

#include <optional>
#include <string>

namespace wd {

struct ViewerContext;

// Which of the conditional sections the page rewrites.
struct OptionsChanges {
    bool applications = false;
    bool extensions = false;
};

// The settings file's new text from its current bytes: the page's keys set in place, the
// application and extension sections rewritten when they changed, every other line kept.
std::string MakeWendrakeIniText(const std::optional<std::string> &current, const OptionsValues &v,
                                OptionsChanges changes);
// Replaces the file under its lock by one rename; false when it could not be replaced (then it
// is as it was).
bool WriteToWendrakeIni(const std::string &path, const OptionsValues &v, OptionsChanges changes);

// Writes the task and activity lists into the common folder's name-list folder; the path of the
// first list that could not be written, or nothing.
std::optional<std::string> WriteNameLists(const std::string &commonFileLocation, const OptionsValues &v);

inline constexpr char kWriteDeniedCaption[] = "Attempting to save changes - Write Access Denied";

// Button8Click: checks the values, writes the name lists, then the settings file, and on success
// clears the change flags and takes the lists into ctx. Every refusal or failure is shown through
// ctx's prompter, writes nothing further and leaves the flags set; false then.
bool ApplyOptions(ViewerContext &ctx, const OptionsValues &v);

} // namespace wd
