// What a desktop session gives its programs, private to one test: home and XDG folders, a runtime
// folder of mode 0700, a temporary folder, its own session bus and, on request, a system bus
// (without one the system bus address leads nowhere). Stopped and removed by the destructor.
#pragma once

#include "support/test_support.h"

#include <map>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace wd::test {

class ChildProcess;

class TestSession {
public:
    struct Options {
        bool systemBus = false;
        // The account the session is for (0: this process's): its folders are that user's and
        // its buses run as that user, whose programs alone may use them.
        uid_t user = 0;
    };
    TestSession() : TestSession(Options{}) {}
    explicit TestSession(Options options);
    ~TestSession();
    TestSession(const TestSession &) = delete;
    TestSession &operator=(const TestSession &) = delete;

    bool Ok() const { return error_.empty(); }
    const std::string &Error() const { return error_; }
    // A folder of the session, e.g. "home", "run".
    std::string Folder(const std::string &name) const { return root_.File(name); }
    const std::string &SystemBusAddress() const { return env_.at("DBUS_SYSTEM_BUS_ADDRESS"); }
    // Every variable a program reads about its session, with overrides applied; DISPLAY is the
    // display's to add.
    std::map<std::string, std::string> Env(const std::map<std::string, std::string> &overrides = {}) const;

private:
    TempDir root_;
    std::unique_ptr<ChildProcess> sessionBus_, systemBus_;
    std::map<std::string, std::string> env_;
    std::string error_;
};

// argv run as that user (its own group, no other groups; killed when the test ends); argv
// itself for user 0.
std::vector<std::string> AsUser(uid_t user, const std::vector<std::string> &argv);
// Gives the file, or the folder and everything in it, to the user and its group.
bool GiveTree(const std::string &folder, uid_t user);

} // namespace wd::test
