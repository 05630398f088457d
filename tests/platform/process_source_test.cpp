// Program ids of processes: the executable's file name, Wine programs by argv[0], ".exe" always.
#include "platform/process_source.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace wd {
namespace {

TEST(ProgramId, FromExecutableAndArgv0) {
    struct Case {
        const char *exe, *argv0, *id;
    } cases[] = {
        {"/usr/bin/freecad", "freecad", "freecad.exe"},
        {"/opt/cad/ACAD.EXE", "x", "ACAD.EXE"},
        {"/opt/cad/acad.Exe", "", "acad.Exe"},
        {"/home/u/build/bin/Wendrake", "./Wendrake", "Wendrake.exe"},
        {"/usr/bin/gedit (deleted)", "gedit", "gedit.exe"},
        {"/usr/lib/wine/wine64-preloader", "C:\\Program Files\\Cad\\acad.exe", "acad.exe"},
        {"/usr/lib/wine/wine-preloader", "C:\\Tools\\notepad", "notepad.exe"},
        {"/usr/bin/wine64", "Z:/opt/app/Draw.EXE", "Draw.EXE"},
        {"/usr/bin/wine", "", "wine.exe"},
        {"/usr/bin/python3", "C:\\not\\wine.exe", "python3.exe"},
        {"", "", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProgramIdFrom(c.exe, c.argv0), c.id) << c.exe;
}

TEST(ProcProcessSource, ReadsAProcTree) {
    test::TempDir dir;
    namespace fs = std::filesystem;
    // Builds a fake /proc entry: a pid folder, an exe link (left out when exe is empty) and a
    // NUL-separated cmdline.
    auto proc = [&](const std::string &pid, const std::string &exe, const std::string &cmdline) {
        fs::create_directories(dir.File(pid));
        if (!exe.empty())
            fs::create_symlink(exe, dir.File(pid + "/exe"));
        test::WriteTextFile(dir.File(pid + "/cmdline"), cmdline);
    };
    // The length is given because the embedded NULs would end a plain C string; "freecad\0-x\0" is
    // 11 bytes.
    proc("42", "/usr/bin/freecad", std::string("freecad\0-x\0", 11));
    proc("7", "/usr/lib/wine/wine64-preloader", std::string("C:\\Cad\\acad.exe\0/f\0", 19));
    proc("9", "", ""); // a kernel thread: no executable
    // "self" and "12abc" are not all-digit names, so they never count as processes; the two listed
    // come back in pid order, 7 before 42.
    fs::create_directories(dir.File("self"));
    fs::create_directories(dir.File("12abc"));

    ProcProcessSource source(dir.Path());
    auto list = source.Processes();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].ProcessId, 7u);
    EXPECT_EQ(list[0].ProgramId, "acad.exe");
    EXPECT_EQ(list[1].ProcessId, 42u);
    EXPECT_EQ(list[1].ProgramId, "freecad.exe");
    // Pid 9 has no exe link and pid 12345 has no folder; both give an empty id.
    EXPECT_EQ(source.ProgramIdOf(9), "");
    EXPECT_EQ(source.ProgramIdOf(12345), "");
}

TEST(ProcProcessSource, KnowsItsOwnProcess) {
    // The default source reads the real /proc.
    ProcProcessSource source;
    uint32_t self = source.OwnProcessId();
    EXPECT_EQ(self, static_cast<uint32_t>(getpid()));
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    EXPECT_EQ(source.ProgramIdOf(self), exe + ".exe");
    bool listed = false;
    for (const ProcessInfo &p : source.Processes())
        listed = listed || p.ProcessId == self;
    EXPECT_TRUE(listed);
}

} // namespace
} // namespace wd
