// Small helpers the tests share: a private temporary folder and file writing.
#pragma once

#include <string>

namespace wd::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &Path() const { return path_; }
    std::string File(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void WriteTextFile(const std::string &path, const std::string &content);
std::string ReadTextFile(const std::string &path);

} // namespace wd::test
