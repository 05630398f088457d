// The diagnostic log: off unless switched on; each line is "mm/dd hh:nn:ss.zzz", two spaces and
// the text, CR LF. An I/O error turns the log off for the rest of the run. The file is owner-only.
#pragma once

#include "platform/time/clock.h"

#include <atomic>
#include <string>
#include <string_view>

namespace wd {

class DiagnosticLog {
public:
    DiagnosticLog(const Clock &clock, std::string path) : clock_(&clock), path_(std::move(path)) {}

    const std::string &Path() const { return path_; }
    void SetPath(std::string path) { path_ = std::move(path); }
    bool LoggingEnabled() const { return enabled_; }
    void SetLoggingEnabled(bool on) { enabled_ = on; }
    // Text that must never reach the log (the privacy code); written as "<P>" instead,
    // in whatever case it appears.
    void SetSecret(std::string secret) { secret_ = std::move(secret); }
    // The text as it may leave the process: the secret written "<P>".
    std::string Masked(std::string_view text) const;

    void AppendLogLine(std::string_view text);

private:
    const Clock *clock_;
    std::string path_;
    std::string secret_;
    std::atomic<bool> enabled_{false}; // watcher threads log too
};

} // namespace wd
