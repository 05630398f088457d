// Small helpers the tests share: a private temporary folder, file writing, a private session.
#pragma once

#include "platform/session/temp_folder.h"

#include <map>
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
// A QCoreApplication for tests of code on the Qt loop, made once per test program.
void EnsureCoreApplication();

// The variables that tell a program where its user's files and session are, all pointing into
// folder: home, XDG folders (data folders holding only the machine's MIME types and themes), a runtime
// folder of mode 0700, and buses that do not answer. Makes the folders.
std::map<std::string, std::string> PrivateSessionEnv(const std::string &folder);

} // namespace wd::test
