// A private temporary folder for one run: created 0700 under $TMPDIR (or /tmp) with a unique
// name, removed with everything in it when the object goes. A run killed with SIGKILL cannot
// remove it: with TempLeftovers::Sweep the next run does.
#pragma once

#include <string>

namespace wd {

// Sweep: the folder holds a file "owner" (its maker's pid and start), and this user's folders of
// the prefix whose maker no longer runs are removed before it is made.
enum class TempLeftovers { Keep, Sweep };

class PrivateTempFolder {
public:
    // prefix: the start of the folder's name, e.g. "wendrakeview-".
    explicit PrivateTempFolder(const std::string &prefix, TempLeftovers leftovers = TempLeftovers::Keep);
    ~PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder &) = delete;
    PrivateTempFolder &operator=(const PrivateTempFolder &) = delete;

    // Empty when the folder could not be made.
    const std::string &Path() const { return path_; }

private:
    std::string path_;
};

} // namespace wd
