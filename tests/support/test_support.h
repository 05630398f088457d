// Small helpers the tests share: a private temporary folder and file writing.
#pragma once

#include "platform/temp_folder.h"

#include <string>

namespace wd::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &Path() const { return folder_.Path(); }
    std::string File(const std::string &name) const { return Path() + "/" + name; }

private:
    PrivateTempFolder folder_{"wdtest."};
};

void WriteTextFile(const std::string &path, const std::string &content);
std::string ReadTextFile(const std::string &path);

} // namespace wd::test
