// A private temporary folder for one run: created 0700 under $TMPDIR (or /tmp) with a unique
// name, removed with everything in it when the object goes.
#pragma once

#include <string>

namespace wd {

class PrivateTempFolder {
public:
    // prefix: the start of the folder's name, e.g. "wendrakeview-".
    explicit PrivateTempFolder(const std::string &prefix);
    ~PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder &) = delete;
    PrivateTempFolder &operator=(const PrivateTempFolder &) = delete;

    // Empty when the folder could not be made.
    const std::string &Path() const { return path_; }

private:
    std::string path_;
};

} // namespace wd
