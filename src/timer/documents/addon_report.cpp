/*
 * Checks a report step by step before anything in it is used. The file name yields a pid. The file
 * is read only when it is a regular, unlinked file of the given owner within the size limit. Its
 * text is parsed into pid, start time and document, the process now under that pid is compared
 * with the report, and the document path is checked against the monitored extensions. Each step
 * returns 0, nothing or an empty string on failure, so a caller stops at the first empty result.
 */
#include "timer/documents/addon_report.h"

#include "platform/files/file_reach.h"
#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/text/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wd {

namespace {

// A decimal number of digits only (no sign, no blanks), at most max.
std::optional<uint64_t> Decimal(std::string_view text, uint64_t max) {
    // More than 20 digits cannot fit in 64 bits, since UINT64_MAX has 20 digits; an empty text is
    // no number.
    if (text.empty() || text.size() > 20)
        return std::nullopt;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Refuses a digit that would push v past max, without first computing v * 10 + digit,
        // which could wrap. With max 4294967295 and v 429496729, digit 5 passes because (max - 5)
        // / 10 = 429496729, but digit 6 is refused because (max - 6) / 10 = 429496728.
        if (v > (max - digit) / 10)
            return std::nullopt;
        v = v * 10 + digit;
    }
    return v;
}

// FreeCAD's program: its command or its executable ("freecad", "freecad-python3", "FreeCAD").
bool IsFreeCad(const ProcessInfo &ids) {
    return StartsWithText(ids.ProgramId, "freecad") || StartsWithText(ids.ExecutableName, "freecad");
}

} // namespace

uint32_t AddonReportPid(std::string_view fileName) {
    // 0 stands for "no report's file", since no report may name pid 0.
    if (!fileName.starts_with(kAddonReportPrefix))
        return 0;
    const std::string_view digits = fileName.substr(kAddonReportPrefix.size());
    // A leading zero is refused so that each pid has one file name: "...-0123" would otherwise
    // name pid 123 beside "...-123". Digits above UINT32_MAX also give 0.
    if (digits.empty() || digits.front() == '0')
        return 0;
    return static_cast<uint32_t>(Decimal(digits, UINT32_MAX).value_or(0));
}

std::optional<AddonReport> ParseAddonReport(std::string_view text) {
    // A NUL refuses the whole report rather than cutting a line short.
    if (text.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::optional<uint64_t> pid, start;
    std::optional<std::string> document;
    for (const std::string &line : SplitLines(text)) {
        const size_t eq = line.find('=');
        // Only the first '=' splits a line, so a document path may itself hold '='.
        if (eq == std::string::npos)
            continue;
        const std::string_view key = std::string_view(line).substr(0, eq);
        const std::string_view value = std::string_view(line).substr(eq + 1);
        if (key == "pid") {
            // A key given twice refuses the report, so that neither of two values is picked
            // silently.
            if (pid)
                return std::nullopt;
            // A value that is not digits, is 0, or exceeds 32 bits becomes 0 and refuses the
            // report.
            pid = Decimal(value, UINT32_MAX).value_or(0);
            if (*pid == 0)
                return std::nullopt;
        } else if (key == "start") {
            if (start)
                return std::nullopt;
            start = Decimal(value, UINT64_MAX).value_or(0);
            if (*start == 0)
                return std::nullopt;
        } else if (key == "document") {
            if (document)
                return std::nullopt;
            // May be empty: "document=" alone is a report whose view shows no document.
            document = std::string(value);
        }
    }
    if (!pid || !start || !document)
        return std::nullopt;
    return AddonReport{static_cast<uint32_t>(*pid), *start, *document};
}

std::optional<std::string> ReadAddonReportFile(const std::string &path, uid_t owner) {
    struct stat st {};
    // lstat sees a link as a link, not as its target, and the size is checked before anything is
    // opened.
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != owner ||
        st.st_size > static_cast<off_t>(kAddonReportMaxBytes))
        return std::nullopt;
    // O_NOFOLLOW refuses a link swapped in after lstat, and O_NONBLOCK keeps open from waiting on
    // a FIFO put in the file's place.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    UniqueFd file(fd);
    struct stat opened {};
    // The file opened is the one looked at (not replaced in between by a link or another file).
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != owner ||
        opened.st_dev != st.st_dev || opened.st_ino != st.st_ino)
        return std::nullopt;
    // Reading one byte past the limit reveals a file that grew after the checks, so it is refused
    // rather than cut.
    std::optional<std::string> text = ReadFdBytes(fd, kAddonReportMaxBytes + 1);
    if (!text || text->size() > kAddonReportMaxBytes)
        return std::nullopt;
    return text;
}

std::string StaleAddonReport(const AddonReport &report, uint64_t startTime, const ProcessInfo &ids) {
    // A start time of 0 means no process runs under that pid now.
    if (startTime == 0)
        return "its process " + std::to_string(report.ProcessId) + " has ended";
    // Same pid but another start time means the pid was reused by another process.
    if (startTime != report.StartTime)
        return "process " + std::to_string(report.ProcessId) + " is another one than the one that wrote it";
    if (!IsFreeCad(ids))
        return "process " + std::to_string(report.ProcessId) + " is not FreeCAD's (" + ids.ProgramId + ")";
    return {};
}

std::string ChargeableAddonDocument(const std::string &path, const StringList &extensions) {
    // A relative path is refused, and so is any "." or ".." part, so the path charged is exactly
    // the one given.
    if (path.empty() || path.front() != '/')
        return {};
    for (const std::string &part : SplitFields(path, '/'))
        if (part == "." || part == "..")
            return {};
    const std::string ext = ExtractFileExt(path);
    // The extension must be non-empty and listed; IndexOf returns a negative value when it is
    // absent.
    if (ext.empty() || extensions.IndexOf(ext) < 0 || !MayBeRegularFile(path))
        return {};
    return path;
}

} // namespace wd
