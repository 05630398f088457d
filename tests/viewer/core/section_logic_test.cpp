/*
 * Tests two pieces of section logic against a viewer context built on a fake clock and prompter:
 * whether the script maker is shown, and which session lines are loaded from Sessions.dat. The
 * script-maker table expects it shown just when the chosen flag is set and the app list holds
 * "acad.exe" or "aclt.exe" by exact name. Near names such as "myacad.exe" or "acad.exe.bak", and
 * an empty list, give not shown. The session tests write enciphered lines into the installation's
 * common folder or its "Session Log" subfolder, call LoadSessionLines and compare the sorted lines
 * kept.
 */
#include "viewer/main/core/section_logic.h"

#include "shared/line_cipher.h"
#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "viewer/viewer_fixture.h"

#include <gtest/gtest.h>

namespace wd {
namespace {

using test::ViewerInstall;

TEST(ScriptMaker, ShownForAutoCadWhenChosen) {
    struct Case {
        std::vector<std::string> apps;
        bool chosen, shown;
    } cases[] = {
        {{"acad.exe"}, true, true},
        {{"notepad.exe", "aclt.exe"}, true, true},
        {{"acad.exe"}, false, false},
        {{"freecad.exe", "librecad.exe"}, true, false},
        {{"acad.exe.bak", "myacad.exe"}, true, false},
        {{}, true, false},
    };
    FakeClock clock;
    FakePrompter prompter;
    for (const Case &c : cases) {
        // A fresh context for each case, so the app records of one case never carry into the next.
        ViewerContext ctx(clock, prompter);
        for (const std::string &name : c.apps) {
            TAppRecord app;
            app.Name = name;
            ctx.AppRecords.push_back(app);
        }
        ctx.reg.ShowScriptMaker = c.chosen;
        // The failure message prints the app list and the flag, which names the case that failed.
        EXPECT_EQ(ScriptMakerShown(ctx), c.shown) << ::testing::PrintToString(c.apps) << c.chosen;
    }
}

// Sessions.dat as the timer keeps it: its own records among lines of another installation,
// damaged lines and a line of this installation that is no session record.
std::string MixedSessionsFile(const std::string &code) {
    // Three lines are well formed and enciphered with the given code: the first, the fourth and
    // the last, which are the ones the load test expects back. The rest must all be dropped: a
    // record under another code, raw bytes, a line of this code without '=', a record cut to its
    // first 12 characters, and an empty line.
    const std::string lines[] = {
        EncipherLine("Zed46001=(.5000-.5417)|", "0000000001", code),
        EncipherLine("Ann46001=(.3750-.4167)|", "0000000002", "7654321"),
        "\x01\x7f garbage \xfe\xff",
        EncipherLine("Ann46000=(.3750-.4167)|(.6000-.6500)|", "0000000003", code),
        EncipherLine("no equals sign here", "0000000004", code),
        std::string(EncipherLine("Bob46000=(.4000-.4500)|", "0000000005", code)).substr(0, 12),
        "",
        EncipherLine("46002=(.1000-.2000)|", "0000000006", code),
    };
    std::string text;
    // Each line, the empty one too, ends in CR LF, so the loader meets Windows line ends and a
    // blank line.
    for (const std::string &line : lines)
        text += line + "\r\n";
    return text;
}

// A context whose common folder and privacy code are the installation's.
struct SessionSetup {
    SessionSetup() {
        ctx = inst.MakeContext(clock, prompter);
        // Points the context at the folder the tests write Sessions.dat into.
        ctx->SetupCommonFileLocation = inst.common;
        // Must equal the code the tests pass to MixedSessionsFile, or none of the lines would be
        // read as this installation's.
        ctx->common.settings.PrivacyCode = "1234567";
    }
    ViewerInstall inst;
    FakeClock clock;
    FakePrompter prompter;
    std::unique_ptr<ViewerContext> ctx;
};

TEST(SessionLines, OnlyThisInstallationsRecordsAreLoaded) {
    // A fresh setup in each pass means only one of the two locations holds the file, so each pass
    // shows that location alone is found.
    for (const char *folder : {"", "/Session Log"}) {
        SessionSetup s;
        test::WriteTextFile(s.inst.common + folder + "/Sessions.dat", MixedSessionsFile("1234567"));
        LoadSessionLines(*s.ctx);
        // Sorted; the empty user ("=" sixth) is a record too.
        EXPECT_EQ(s.ctx->SessionLines.Lines(),
                  (std::vector<std::string>{"46002=(.1000-.2000)|", "Ann46000=(.3750-.4167)|(.6000-.6500)|",
                                            "Zed46001=(.5000-.5417)|"}))
            << folder;
    }
}

TEST(SessionLines, LoadedOnceAndNothingWithoutAFile) {
    SessionSetup s;
    // With no file yet, the load leaves the lines empty.
    LoadSessionLines(*s.ctx);
    EXPECT_TRUE(s.ctx->SessionLines.Empty());
    test::WriteTextFile(s.inst.common + "/Sessions.dat", MixedSessionsFile("1234567"));
    s.ctx->SessionLines.Add("Sample User146001=(.3330-.5000)|");
    // The file now exists, yet the test expects only the hand-added line, so this second call must
    // not read the file in.
    LoadSessionLines(*s.ctx);
    EXPECT_EQ(s.ctx->SessionLines.Lines(), std::vector<std::string>{"Sample User146001=(.3330-.5000)|"});
}

} // namespace
} // namespace wd
