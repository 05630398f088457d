// Desktop entries: the Exec rules of the freedesktop entry format and the program of a command.
#include "platform/programs/desktop_entries.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace wd {
namespace {

using Args = std::vector<std::string>;

// Field codes such as %U, %f and %u are dropped when no values are given, though "--x=%u" keeps
// "--x=". Backslash escapes work inside quotes, %% gives %, quoted text keeps %f, and runs of
// spaces split just once. An unclosed quote, empty text, a line that is only a field code, or an
// unknown code like %z gives nullopt.
TEST(DesktopEntries, SplitExecFollowsTheQuotingAndFieldCodeRules) {
    const struct {
        const char *exec;
        std::optional<Args> args;
    } cases[] = {
        {"gimp %U", Args{"gimp"}},
        {"freecad -s %f --x=%u", Args{"freecad", "-s", "--x="}},
        {"\"/opt/my app/run\" --title \"a \\\"b\\\" \\\\c\"",
         Args{"/opt/my app/run", "--title", "a \"b\" \\c"}},
        {"prog 100%%", Args{"prog", "100%"}},
        {"prog \"%f\"", Args{"prog", "%f"}}, // quoted text is taken as it stands
        {"  env   A=1   prog  ", Args{"env", "A=1", "prog"}},
        {"prog \"open", std::nullopt},
        {"", std::nullopt},
        {"%U", std::nullopt},
        {"prog %z", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SplitExec(c.exec), c.args) << c.exec;
}

TEST(DesktopEntries, FieldValuesStayInsideTheirOwnArgument) {
    // The %i value is packed with quotes, semicolons and substitutions, which must all stay within
    // one argument.
    const ExecFields fields{{'i', "/w/a b\"c';rm -rf ~;$(x)`y`.dwg"},
                            {'o', "/t/out.png"},
                            {'s', "256"},
                            {'u', "file:///w/a%20b"}};
    const struct {
        const char *exec;
        std::optional<Args> args;
    } cases[] = {
        {"thumb -s %s %i %o", Args{"thumb", "-s", "256", fields.at('i'), "/t/out.png"}},
        {"thumb --size=%s --uri=%u %o", Args{"thumb", "--size=256", "--uri=file:///w/a%20b", "/t/out.png"}},
        {"thumb %f %i", Args{"thumb", fields.at('i')}}, // a code without a value is dropped
        {"thumb 100%% %z", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SplitExec(c.exec, fields), c.args) << c.exec;
}

TEST(DesktopEntries, AThumbnailerEntryIsReadFromItsOwnGroup) {
    // MimeType is split on ';' and trimmed, and the empty parts are dropped.
    const std::string text = "[Thumbnailer Entry]\nTryExec=fake-thumb\nExec=fake-thumb -s %s %u %o\n"
                             "MimeType=application/x-a;application/x-b ; ;\n";
    auto e = ParseDesktopEntry(text, "Thumbnailer Entry");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->TryExec, "fake-thumb");
    EXPECT_EQ(e->Exec, "fake-thumb -s %s %u %o");
    EXPECT_EQ(e->MimeType, (Args{"application/x-a", "application/x-b"}));
    // Without a group name the [Desktop Entry] group is sought, which this text lacks.
    EXPECT_FALSE(ParseDesktopEntry(text)) << "no [Desktop Entry] group";
}

TEST(DesktopEntries, ParseTakesThePlainKeysOfTheMainGroup) {
    auto e =
        ParseDesktopEntry("# c\n[Desktop Entry]\nType=Application\nName=Free CAD\nName[de]=Frei\n"
                          "Exec=freecad %F\nIcon=freecad\nNoDisplay=true\n[Desktop Action new]\nName=New\n");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Name, "Free CAD");
    EXPECT_EQ(e->Exec, "freecad %F");
    EXPECT_TRUE(e->NoDisplay);
    EXPECT_FALSE(e->Hidden);
    // The length 24 keeps the NUL inside the value, and an entry holding it is rejected.
    EXPECT_FALSE(ParseDesktopEntry(std::string("[Desktop Entry]\nName=x\0y\n", 24)));
    EXPECT_FALSE(ParseDesktopEntry("[Other]\nName=x\n"));
}

TEST(DesktopEntries, TheProgramIdIsTheCommandsName) {
    test::TempDir dir;
    const std::string bin = dir.File("bin");
    std::filesystem::create_directories(bin);
    // Three executable scripts, and "plain" below, which is not executable and never counts as a
    // program.
    for (const char *name : {"freecad-python3", "wine64", "tool"}) {
        test::WriteTextFile(bin + "/" + name, "#!/bin/sh\n");
        chmod((bin + "/" + name).c_str(), 0755);
    }
    test::WriteTextFile(bin + "/plain", "not executable");
    // freecad links to freecad-3, which links to freecad-python3; the id stays "freecad.exe", the
    // name the command uses, not the link's target.
    std::filesystem::create_symlink("freecad-python3", bin + "/freecad-3");
    std::filesystem::create_symlink("freecad-3", bin + "/freecad");
    std::filesystem::create_symlink("wine64", bin + "/wine");
    // A search path with a relative entry ahead of the test's bin folder.
    const std::string path = "relative:" + bin;
    const struct {
        Args args;
        const char *id; // empty: no program
    } cases[] = {
        {{"freecad", "%F"}, "freecad.exe"},
        {{bin + "/freecad"}, "freecad.exe"},
        {{"env", "A=1", "B=2", "tool"}, "tool.exe"},
        {{"wine", "/x/y.txt", "C:\\Program Files\\ACAD\\acad.exe", "b.exe"}, "acad.exe"},
        {{"wine", "--help"}, ""},
        {{"plain"}, ""},
        {{"missing"}, ""},
        {{"env", "A=1"}, ""},
        {{"./tool"}, ""},
    };
    for (const auto &c : cases) {
        std::optional<ExecProgram> p = ProgramOfExec(c.args, path);
        // The first one or two arguments name the failing case.
        EXPECT_EQ(p ? p->Id : "", c.id) << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "");
    }
}

} // namespace
} // namespace wd
