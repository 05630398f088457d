// Small helpers the tests share: a private temporary folder, file writing, a private session.
#pragma once

#include "platform/session/temp_folder.h"

#include <functional>
#include <map>
#include <string>
#include <sys/types.h>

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
// Sets the file's times (not through a link) to seconds ago; false when that fails.
bool SetFileAge(const std::string &path, int seconds);
// Runs work in a child process as user uid of group gid, with group as its only further group,
// under the umask mask; true when work returned true. Needs root.
bool RunAsUser(uid_t uid, gid_t gid, gid_t group, mode_t mask, const std::function<bool()> &work);
// A QCoreApplication for tests of code on the Qt loop, made once per test program.
void EnsureCoreApplication();

// The variables that tell a program where its user's files and session are, all pointing into
// folder: home, XDG folders (data folders holding only the machine's MIME types and themes), a runtime
// folder of mode 0700, and buses that do not answer. Makes the folders.
std::map<std::string, std::string> PrivateSessionEnv(const std::string &folder);

} // namespace wd::test
