// Program ids of processes: the command that started the program when argv[0] leads to its
// executable, else the executable's file name; Wine programs by argv[0]; ".exe" always.
#include "platform/programs/process_source.h"
#include "platform/text/text.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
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
    // argv[0] that leads to the executable names the program; Wine keeps the Windows name.
    EXPECT_EQ(ProgramIdFrom("/usr/lib/freecad/bin/freecad-python3", "/usr/bin/freecad", true), "freecad.exe");
    EXPECT_EQ(ProgramIdFrom("/opt/x/draw", "Draw.EXE", true), "Draw.EXE");
    EXPECT_EQ(ProgramIdFrom("/usr/bin/wine64", "C:\\Cad\\acad.exe", true), "acad.exe");
    EXPECT_EQ(ProgramIdFrom("/opt/x/draw", "/opt/x/", true), "draw.exe");
}

// A fake /proc beside a small file tree: programs, chains of links, a FIFO and a file that is not
// executable. In the texts '|' stands for NUL and '@' for the tree's root.
class FakeProc {
public:
    FakeProc() : root_(std::filesystem::canonical(dir_.Path()).string()) {
        namespace fs = std::filesystem;
        for (const char *d : {"fs/bin", "fs/lib", "fs/other", "fs/fifo", "fs/noexec", "fs/wine", "proc"})
            fs::create_directories(Tree(d));
        for (const char *exe :
             {"lib/freecad-python3", "bin/python3.11", "other/freecad", "wine/wine64-preloader"})
            Program(exe);
        fs::create_symlink("../lib/freecad-python3", Tree("fs/bin/freecad-link"));
        fs::create_symlink("freecad-link", Tree("fs/bin/freecad"));
        fs::create_symlink("python3.11", Tree("fs/bin/python3"));
        test::WriteTextFile(Tree("fs/noexec/freecad"), "not a program");
        mkfifo(Tree("fs/fifo/freecad").c_str(), 0700);
    }
    std::string Tree(const std::string &sub) const { return root_ + "/" + sub; }
    std::string ProcRoot() const { return Tree("proc"); }
    std::string Text(std::string text) const {
        text = ReplaceAll("@", root_ + "/fs", std::move(text));
        return ReplaceAll("|", std::string(1, '\0'), std::move(text));
    }
    // A process; exe is the link's text (after '@'), an empty environ or cwd is left out.
    void Process(uint32_t pid, const std::string &exe, const std::string &cmdline, const std::string &environ,
                 const std::string &cwd) {
        namespace fs = std::filesystem;
        std::string dir = ProcRoot() + "/" + std::to_string(pid);
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::create_symlink(Text(exe), dir + "/exe");
        test::WriteTextFile(dir + "/cmdline", Text(cmdline));
        if (!environ.empty())
            test::WriteTextFile(dir + "/environ", Text(environ));
        if (!cwd.empty())
            fs::create_symlink(Text(cwd), dir + "/cwd");
    }
    void StartTime(uint32_t pid, int ticks) const {
        // The command may hold spaces and ')'; the start time is the 22nd field.
        std::string fields = " S";
        for (int i = 0; i < 18; ++i)
            fields += " 0";
        test::WriteTextFile(ProcRoot() + "/" + std::to_string(pid) + "/stat",
                            std::to_string(pid) + " (free cad) x)" + fields + " " + std::to_string(ticks) +
                                " 0 0\n");
    }

private:
    void Program(const std::string &sub) const {
        test::WriteTextFile(Tree("fs/" + sub), "#!/bin/sh\n");
        chmod(Tree("fs/" + sub).c_str(), 0755);
    }
    test::TempDir dir_;
    std::string root_;
};

TEST(ProcProcessSource, ProgramIdIsTheCommandThatLeadsToTheExecutable) {
    struct Case {
        const char *what, *exe, *cmdline, *environ, *cwd, *programId, *executableName;
    } cases[] = {
        {"absolute argv[0] through a chain of links", "@/lib/freecad-python3", "@/bin/freecad|-x|", "", "",
         "freecad.exe", "freecad-python3.exe"},
        {"relative argv[0] from the working folder", "@/lib/freecad-python3", "bin/freecad|", "", "@",
         "freecad.exe", "freecad-python3.exe"},
        {"./ in the working folder", "@/lib/freecad-python3", "./freecad|", "", "@/bin", "freecad.exe",
         "freecad-python3.exe"},
        {"relative argv[0] from another folder", "@/lib/freecad-python3", "bin/freecad|", "", "@/lib",
         "freecad-python3.exe", "freecad-python3.exe"},
        {"bare name on the process's PATH", "@/lib/freecad-python3", "freecad|",
         "HOME=/h|PATH=/nonexistent:@/bin|", "", "freecad.exe", "freecad-python3.exe"},
        {"a FIFO and a plain file of that name come first", "@/lib/freecad-python3", "freecad|",
         "PATH=@/fifo:@/noexec:@/bin|", "", "freecad.exe", "freecad-python3.exe"},
        {"relative PATH entry from the working folder", "@/lib/freecad-python3", "freecad|", "PATH=bin|", "@",
         "freecad.exe", "freecad-python3.exe"},
        {"bare name not on PATH", "@/lib/freecad-python3", "freecad|", "PATH=/nonexistent:@/lib|", "",
         "freecad-python3.exe", "freecad-python3.exe"},
        {"another program of that name first on PATH", "@/lib/freecad-python3", "freecad|",
         "PATH=@/other:@/bin|", "", "freecad-python3.exe", "freecad-python3.exe"},
        {"environment unreadable", "@/lib/freecad-python3", "freecad|", "", "@/bin", "freecad-python3.exe",
         "freecad-python3.exe"},
        {"interpreter by its link name", "@/bin/python3.11", "python3|@/tool.py|", "PATH=@/bin|", "",
         "python3.exe", "python3.11.exe"},
        {"interpreter by its own name", "@/bin/python3.11", "python3.11|tool.py|", "", "", "python3.11.exe",
         "python3.11.exe"},
        {"rewritten argv[0]", "@/lib/freecad-python3", "FreeCAD worker --x", "PATH=@/bin|", "@/bin",
         "freecad-python3.exe", "freecad-python3.exe"},
        {"argv[0] naming another program", "@/lib/freecad-python3", "@/other/freecad|", "PATH=@/bin|", "",
         "freecad-python3.exe", "freecad-python3.exe"},
        {"empty argv[0]", "@/lib/freecad-python3", "", "PATH=@/bin|", "@/bin", "freecad-python3.exe",
         "freecad-python3.exe"},
        {"Wine", "@/wine/wine64-preloader", "C:\\Cad\\acad.exe|/f|", "PATH=@/bin|", "", "acad.exe",
         "acad.exe"},
        {"executable replaced on disk since it started", "@/lib/freecad-python3 (deleted)", "freecad|",
         "PATH=@/bin|", "", "freecad.exe", "freecad-python3.exe"},
    };
    FakeProc fake;
    uint32_t pid = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fake.Process(++pid, c.exe, c.cmdline, c.environ, c.cwd);
        ProcProcessSource source(fake.ProcRoot());
        ProcessInfo info = source.ProcessOf(pid);
        EXPECT_EQ(info.ProcessId, pid);
        EXPECT_EQ(info.ProgramId, c.programId);
        EXPECT_EQ(info.ExecutableName, c.executableName);
    }
}

TEST(ProcProcessSource, KeepsWhatItFoundWhileTheSameProgramRuns) {
    FakeProc fake;
    fake.Process(50, "@/lib/freecad-python3", "freecad|", "PATH=@/bin|", "");
    fake.StartTime(50, 777);
    ProcProcessSource source(fake.ProcRoot());
    EXPECT_EQ(source.ProgramIdOf(50), "freecad.exe");

    // argv[0] rewritten and the environment gone: the same process keeps its id.
    test::WriteTextFile(fake.ProcRoot() + "/50/cmdline", "renamed");
    std::filesystem::remove(fake.ProcRoot() + "/50/environ");
    EXPECT_EQ(source.ProgramIdOf(50), "freecad.exe");
    auto list = source.Processes();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].ProgramId, "freecad.exe");

    // Another process under the same pid is looked at afresh.
    fake.StartTime(50, 778);
    EXPECT_EQ(source.ProgramIdOf(50), "freecad-python3.exe");
    // So is another program run by the same process (exec keeps pid and start time).
    fake.Process(50, "@/bin/python3.11", "python3|", "PATH=@/bin|", "");
    fake.StartTime(50, 778);
    EXPECT_EQ(source.ProgramIdOf(50), "python3.exe");
    // Without a readable start time nothing is kept.
    fake.Process(50, "@/lib/freecad-python3", "freecad|", "PATH=@/bin|", "");
    EXPECT_EQ(source.ProgramIdOf(50), "freecad.exe");
    test::WriteTextFile(fake.ProcRoot() + "/50/cmdline", "renamed");
    EXPECT_EQ(source.ProgramIdOf(50), "freecad-python3.exe");
    // A process that ended is gone.
    std::filesystem::remove_all(fake.ProcRoot() + "/50");
    EXPECT_EQ(source.ProgramIdOf(50), "");
}

TEST(ProcProcessSource, ReadsAProcTree) {
    test::TempDir dir;
    namespace fs = std::filesystem;
    auto proc = [&](const std::string &pid, const std::string &exe, const std::string &cmdline) {
        fs::create_directories(dir.File(pid));
        if (!exe.empty())
            fs::create_symlink(exe, dir.File(pid + "/exe"));
        test::WriteTextFile(dir.File(pid + "/cmdline"), cmdline);
    };
    proc("42", "/usr/bin/freecad", std::string("freecad\0-x\0", 11));
    proc("7", "/usr/lib/wine/wine64-preloader", std::string("C:\\Cad\\acad.exe\0/f\0", 19));
    proc("9", "", ""); // a kernel thread: no executable
    fs::create_directories(dir.File("self"));
    fs::create_directories(dir.File("12abc"));

    ProcProcessSource source(dir.Path());
    auto list = source.Processes();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].ProcessId, 7u);
    EXPECT_EQ(list[0].ProgramId, "acad.exe");
    EXPECT_EQ(list[1].ProcessId, 42u);
    EXPECT_EQ(list[1].ProgramId, "freecad.exe");
    EXPECT_EQ(source.ProgramIdOf(9), "");
    EXPECT_EQ(source.ProgramIdOf(12345), "");
}

TEST(ProcProcessSource, KnowsItsOwnProcess) {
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
