// Every test program starts here. Before any test runs, the user's home, XDG folders and buses
// point into a private folder and no display is named, so no test reads or writes the machine's own.
#include "support/test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

// fontconfig keeps a few hundred bytes of its configuration when it first meets a home without a
// font cache (a fresh CI machine); the leak is that library's alone, so only it is excused.
extern "C" const char *__lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

int main(int argc, char **argv) {
    testing::InitGoogleMock(&argc, argv);
    wd::test::TempDir session;
    for (const auto &[name, value] : wd::test::PrivateSessionEnv(session.Path()))
        setenv(name.c_str(), value.c_str(), 1);
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_SESSION_ID"})
        unsetenv(name);
    return RUN_ALL_TESTS();
}
