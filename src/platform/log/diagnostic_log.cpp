#include "platform/log/diagnostic_log.h"

#include "platform/text/format.h"
#include "platform/text/text.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wd {

namespace {

// Each occurrence in any case replaced once, left to right, so a secret inside "<P>" cannot loop.
std::string Mask(std::string_view text, const std::string &secret) {
    if (secret.empty())
        return std::string(text);
    std::string out;
    size_t start = 0;
    for (size_t p; (p = FindText(text, secret, start)) != std::string_view::npos; start = p + secret.size())
        out.append(text.substr(start, p - start)).append("<P>");
    out.append(text.substr(start));
    return out;
}

} // namespace

std::string DiagnosticLog::Masked(std::string_view text) const {
    return Mask(text, secret_);
}

void DiagnosticLog::AppendLogLine(std::string_view text) {
    if (!enabled_)
        return;
    std::string line = LogStampText(clock_->Now()) + "  " + Mask(text, secret_) + "\r\n";
    bool ok = false;
    struct stat st {};
    // Only a regular file (or a missing one, created here) is ever opened.
    if (!path_.empty() && (stat(path_.c_str(), &st) != 0 || S_ISREG(st.st_mode))) {
        int fd = open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
        if (fd >= 0) {
            ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
            // The log names documents and users: a log that an older version left readable to
            // others is made owner-only.
            if (ok && st.st_uid == geteuid() && (st.st_mode & 077))
                fchmod(fd, st.st_mode & 0700);
            // One write per line, so lines from two threads never mix.
            ok = ok && write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
            ok = close(fd) == 0 && ok;
        }
    }
    if (!ok)
        enabled_ = false;
}

} // namespace wd
