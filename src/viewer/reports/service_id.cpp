/*
 * Keeps one 18-digit installation id in a file of the analytics folder under the common folder.
 * EnsureServiceId opens the common folder, opens or makes the analytics subfolder, and then reads
 * or creates the file inside LockedUpdate, under the shared file's lock. A valid id found there is
 * returned as it is. A missing file gets a fresh id written with CR LF. A file holding anything
 * else is left untouched and its problem reported.
 */
#include "viewer/reports/service_id.h"

#include "platform/files/folder_files.h"
#include "platform/files/locked_file.h"
#include "platform/files/paths.h"
#include "platform/text/text.h"
#include "shared/analytics_lines.h"

#include <random>

namespace wd {

std::string ServiceIdPath(const std::string &commonFolder) {
    return JoinPath(JoinPath(commonFolder, kAnalyticsFolder), kServiceIdFile);
}

// Matches what NewServiceId makes: "012345678901234567" fails only because of its leading zero.
bool IsServiceId(const std::string &text) {
    return text.size() == 18 && IsDigits(text) && text[0] != '0';
}

namespace {

std::string NewServiceId() {
    std::random_device device;
    std::uniform_int_distribution<int> first(1, 9), digit(0, 9);
    std::string id(1, static_cast<char>('0' + first(device)));
    while (id.size() < 18)
        id += static_cast<char>('0' + digit(device));
    return id;
}

} // namespace

ServiceIdResult EnsureServiceId(const std::string &commonFolder) {
    ServiceIdResult r;
    if (commonFolder.empty()) {
        r.problem = "No common folder is set, so no installation id can be kept.";
        return r;
    }
    auto common = OpenFolder::Open(commonFolder);
    std::optional<OpenFolder> folder =
        common ? common->Sub(std::string(kAnalyticsFolder), true) : std::nullopt;
    const std::string path = ServiceIdPath(commonFolder);
    if (!folder) {
        r.problem = "The folder of " + path + " cannot be opened or made.";
        return r;
    }
    std::string found;
    UpdateResult result =
        LockedUpdate(*folder, kServiceIdFile, kDefaultLockWait,
                     [&](const std::optional<std::string> &current) -> std::optional<std::string> {
                         if (current) {
                             std::string text = Trim(*current);
                             if (IsServiceId(text))
                                 found = text;
                             return std::nullopt;
                         }
                         found = NewServiceId();
                         return found + "\r\n";
                     });
    // Unchanged covers an existing file and Written a new one; in both, an empty found means the
    // file's text was not an id.
    if (result == UpdateResult::Written || result == UpdateResult::Unchanged) {
        if (!found.empty()) {
            r.id = found;
            return r;
        }
        r.problem = path + " holds no installation id; it is left as it is.";
        return r;
    }
    r.problem = "The installation id cannot be " + std::string(result == UpdateResult::LockTimeout
                                                                   ? "read: " + path + " is locked."
                                                                   : "kept in " + path + ".");
    return r;
}

} // namespace wd
