#include "platform/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace wd {

PrivateTempFolder::PrivateTempFolder(const std::string &prefix) {
    const char *tmp = std::getenv("TMPDIR");
    std::string base = (tmp && *tmp) ? tmp : "/tmp";
    std::string pattern = base + "/" + prefix + "XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    // mkdtemp makes the folder 0700 and fails instead of reusing an existing name.
    if (mkdtemp(buf.data()))
        path_ = buf.data();
}

PrivateTempFolder::~PrivateTempFolder() {
    if (path_.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

} // namespace wd
