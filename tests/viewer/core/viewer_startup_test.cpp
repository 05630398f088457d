/*
 * Tests the viewer's start-up against a ViewerInstall fixture with a fake clock and a fake
 * prompter. They cover reading the install and settings files into a ViewerContext and how the
 * registry's purge values reach the document read. They also cover the recent-documents list and
 * its folder tree, the analytics and users files, the error-log switch, and the main frame's
 * layout rules. Most tests build a context with MakeContext, run one start-up step or
 * InitViewerGlobals, then check the context's fields and what the prompter was asked to show.
 * Errors reach the user only through the prompter, so an empty prompter.shown means start-up
 * needed no message, and each fatal case expects exactly one.
 */
#include "viewer/main/core/viewer_startup.h"

#include "platform/files/file_utils.h"
#include "platform/session/user.h"
#include "platform/text/format.h"
#include "platform/time/datetime.h"
#include "shared/line_cipher.h"
#include "shared/stream_store.h"
#include "shared/time_store.h"
#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "viewer/viewer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace wd {
namespace {

using test::ViewerInstall;

TEST(ReadSetupSettings, CommonFoldersGoWhereEachReaderExpects) {
    ViewerInstall inst;
    const std::string other = inst.dir.File("settings-common");
    // The settings file names a common folder that differs from the install's, so each assertion
    // below can tell which reader took which location.
    inst.WriteSettings("[Install]\r\nCommonFileLocation=" + other + "\r\nPrivacyCode=7654321\r\n");
    FakeClock clock(EncodeDate(2024, 5, 8));
    FakePrompter prompter;
    auto ctx = inst.MakeContext(clock, prompter);
    ASSERT_TRUE(InitViewerGlobals(*ctx));
    EXPECT_TRUE(prompter.shown.empty());
    // The settings file is looked for under LogProgramLocation, which here comes from the
    // fixture's setup file and points at its timer folder.
    EXPECT_EQ(ctx->LogProgramLocation, inst.timer);
    // RecentDocs.txt, Sessions.dat, Tasks.dat, Activity.dat and the analytics files.
    EXPECT_EQ(ctx->SetupCommonFileLocation, inst.common);
    // TaskList.txt and ActivityList.txt.
    EXPECT_EQ(ctx->common.settings.CommonFileLocation, other);
    // The settings file's privacy code is the one in force.
    EXPECT_EQ(ctx->common.settings.PrivacyCode, "7654321");
    // LinePrefix is the privacy code with "WD4_" appended, so lines written under another code
    // carry a different prefix.
    EXPECT_EQ(ctx->common.settings.LinePrefix, "7654321WD4_");
}

TEST(ReadSetupSettings, NoBuiltInPrivacyCode) {
    ViewerInstall inst;
    inst.WriteSetup("LogProgramLocation=" + inst.timer + "\r\nCommonFileLocation=" + inst.common + "\r\n");
    FakeClock clock;
    FakePrompter prompter;
    auto ctx = inst.MakeContext(clock, prompter);
    // Only the setup file is read here. A setup file without PrivacyCode leaves the code empty; no
    // code is filled in for it.
    ASSERT_TRUE(ReadSetupSettings(ctx->SetupIniPath(), *ctx));
    EXPECT_EQ(ctx->common.settings.PrivacyCode, "");
}

TEST(ReadSetupSettings, FolderDefaultsAreTheProgramsOwnName) {
    ViewerInstall inst;
    inst.WriteSetup("PrivacyCode=1\r\n");
    FakeClock clock;
    FakePrompter prompter;
    auto ctx = inst.MakeContext(clock, prompter);
    // With no LogProgramLocation in the setup file, the location falls back to the bin folder plus
    // "/WendrakeView". The settings file is then looked for beneath it and is absent, so start-up
    // fails with one message naming the full path.
    EXPECT_FALSE(InitViewerGlobals(*ctx));
    EXPECT_EQ(ctx->LogProgramLocation, inst.bin + "/WendrakeView");
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, inst.bin + "/WendrakeView/Configure/Wendrake.ini file not found.");
}

// An install file that is there but cannot be read says so and why, not that it is missing.
TEST(ReadSetupSettings, AnUnreadableInstallFileIsNotReportedAsMissing) {
    ViewerInstall inst;
    FakeClock clock;
    FakePrompter prompter;
    auto ctx = inst.MakeContext(clock, prompter);
    // Putting a folder where the install file should be makes the path exist but fail to read, and
    // the message appends the system's error text to the path.
    std::filesystem::remove(ctx->SetupIniPath());
    std::filesystem::create_directories(ctx->SetupIniPath());
    EXPECT_FALSE(ReadSetupSettings(ctx->SetupIniPath(), *ctx));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].caption, "Initialization Error");
    EXPECT_EQ(prompter.shown[0].text, ctx->SetupIniPath() + " cannot be read: Is a directory.");
}

TEST(InitViewerGlobals, FirstFatalProblemShowsOneMessage) {
    struct Case {
        const char *what;
        bool setup, settings, commonInSettings;
        std::string caption;
    } cases[] = {
        {"install file missing", false, true, true, "Initialization Error"},
        {"settings file missing", true, false, true, "Wendrake Error"},
        {"common folder missing", true, true, false, "Wendrake Message"},
    };
    // Each case breaks one stage. Each stage fails with its own caption, always with the error
    // icon, and the first failure ends start-up, so later stages add no second message.
    for (const Case &c : cases) {
        ViewerInstall inst;
        if (!c.setup)
            unlink((inst.bin + "/Configure/SetUp.ini").c_str());
        if (!c.settings)
            unlink((inst.timer + "/Configure/Wendrake.ini").c_str());
        // The settings file stays present but without CommonFileLocation, so only the
        // common-folder check fails.
        if (!c.commonInSettings)
            inst.WriteSettings("[Install]\r\nPrivacyCode=1\r\n");
        FakeClock clock;
        FakePrompter prompter;
        auto ctx = inst.MakeContext(clock, prompter);
        EXPECT_FALSE(InitViewerGlobals(*ctx)) << c.what;
        ASSERT_EQ(prompter.shown.size(), 1u) << c.what;
        EXPECT_EQ(prompter.shown[0].caption, c.caption) << c.what;
        EXPECT_EQ(prompter.shown[0].icon, MessageIcon::Error) << c.what;
    }
}

// A drawing copied with its folder (and so with its store) is read by the viewer: the copy's
// store names the original in its origin line and holds a day line without a day. Whether the
// read drops them follows the registry's purge values, else the settings file's, and with no key
// nothing is purged.
TEST(ReadViewerRegistry, ItsPurgeValuesDecideWhatTheDocumentReadPurges) {
    enum class Key { None, WithoutPurgeValues, PurgeOff, PurgeOn };
    struct Case {
        const char *what;
        bool settingsFilePurges;
        Key key;
        bool purged;
    } cases[] = {
        {"no key: off whatever the settings file says", true, Key::None, false},
        {"key without the values: the settings file's (on)", true, Key::WithoutPurgeValues, true},
        {"key without the values: the settings file's (off)", false, Key::WithoutPurgeValues, false},
        {"key off over the settings file's on", true, Key::PurgeOff, false},
        {"key on over the settings file's off", false, Key::PurgeOn, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ViewerInstall inst;
        // Both View_ purge switches in the settings file follow the case; the Log_ switches stay
        // off, so only the viewer's values can decide the result.
        const std::string on = c.settingsFilePurges ? "1" : "0";
        inst.WriteSettings("[Install]\r\nCommonFileLocation=" + inst.common +
                           "\r\nPrivacyCode=1234567\r\n[Purge]\r\nView_AlwaysPurge=" + on +
                           "\r\nView_PurgePrevious=" + on +
                           "\r\nLog_AlwaysPurge=0\r\nLog_PurgePrevious=0\r\nComparePath=0\r\n");
        // A fixed date and time make "yesterday" a known day serial for the day line built below.
        FakeClock clock(EncodeDate(2026, 3, 10) + EncodeTime(10, 0, 0, 0));
        FakePrompter prompter;
        auto ctx = inst.MakeContext(clock, prompter);
        ASSERT_TRUE(InitViewerGlobals(*ctx));
        if (c.key != Key::None) {
            RegistryKey key = ctx->keyStore.OpenKey(kMainFormKey);
            // Form Width is written so that the key exists even in the case that leaves out both
            // purge values.
            key.WriteInteger("Form Width", 1200);
            if (c.key != Key::WithoutPurgeValues) {
                key.WriteBool("View_AlwaysPurge", c.key == Key::PurgeOn);
                key.WriteBool("View_PurgePrevious", c.key == Key::PurgeOn);
            }
            ASSERT_TRUE(key.Save());
        }
        ReadViewerRegistry(*ctx, ScreenRect{0, 0, 1600, 1000});
        // ReadViewerRegistry has to run first: ApplyPurgeSwitchesAtStart turns the switches it
        // resolved into cache.ForcePurge, which the later read consults.
        ApplyPurgeSwitchesAtStart(*ctx);
        EXPECT_EQ(ctx->cache.ForcePurge, c.purged) << "start-up sets the cache's own flag";

        // The original's store, written by a viewer that purges nothing, then copied with it.
        const std::string original = inst.dir.File("docs/original/Part.dwg");
        const std::string copy = inst.dir.File("docs/copy/Part.dwg");
        test::WriteTextFile(original, "drawing");
        test::WriteTextFile(copy, "drawing");
        const std::string &prefix = ctx->common.settings.LinePrefix;
        // A line dated yesterday, next to a line that has no date between the user name and "=".
        // The cases differ only in whether the dateless line survives.
        const std::string day =
            prefix + "03?Ann" + DaySerialText(DaySerial(clock.Now()) - 1) + "=(.3750-.4167)|";
        const std::string dayless = prefix + "03?Ann=(.5000-.5417)|";
        CommonState writer(ProgramKind::Viewer, clock);
        writer.settings = ctx->common.settings;
        // The writer purges nothing, so both lines reach the store whatever the case says.
        writer.settings.View_AlwaysPurge = writer.settings.View_PurgePrevious = false;
        DocCache written;
        TDocData doc;
        SetDocPathFields(original, doc);
        TUserData ann;
        ann.Name = "Ann";
        ann.EditSeconds = 3000;
        ann.ElapsedSeconds = 3600;
        ASSERT_EQ(StoreDocEntry(written, doc, {ann}, {day, dayless}), 0);
        SidecarStreamStore store;
        // Fixed salts make the enciphered store repeatable from run to run.
        FixedSaltSource salts({11, 22, 33});
        ASSERT_TRUE(WriteProps(writer, store, salts, written, 0));
        // The original's stored stream is placed on the copy's path unchanged, which is what
        // copying the folder with its store amounts to.
        ASSERT_TRUE(
            store.Update(copy, [&](const std::optional<std::string> &) { return store.Read(original); }));

        // Read as the viewer reads: into its own cache, whose flag start-up set.
        DocCache &cache = ctx->cache;
        ASSERT_TRUE(ReadProps(ctx->common, store, cache, copy));
        // PurgeApplied reports whether the read purged. The dated line survives in every case and
        // only the dateless one is dropped.
        EXPECT_EQ(cache.PurgeApplied, c.purged);
        ASSERT_EQ(cache.AllDocsArray.size(), 1u);
        const std::vector<std::string> &lines = cache.AllDocsArray[0].DayLines;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), day), 1);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), dayless), c.purged ? 0 : 1);
        // Purging removes lines but leaves the entry's figures as written.
        EXPECT_EQ(cache.AllDocsArray[0].ElapsedSeconds, 3600);
    }
}

TEST(RecentDocs, PurgeKeepsOnlyYoungRegularFiles) {
    ViewerInstall inst;
    // The clock follows real time because the purge compares it with modification dates on disk.
    FakeClock clock(DateTimeFromUnix(time(nullptr)));
    FakePrompter prompter;
    auto ctx = inst.MakeContext(clock, prompter);
    ctx->SetupCommonFileLocation = inst.common;
    ctx->common.settings.DaysInRecent = 14;
    const std::string docs = inst.dir.File("docs");
    test::WriteTextFile(docs + "/a/b/young.dwg", "x");
    test::WriteTextFile(docs + "/a/b/second.dwg", "x");
    test::WriteTextFile(docs + "/a/old.dwg", "x");
    // Dated 30 days back, which is beyond the 14 days kept, so this file is dropped.
    SetFileModifiedDate(docs + "/a/old.dwg", clock.Now() - 30);
    // A FIFO exists but is not a regular file; it must be dropped without blocking the load.
    ASSERT_EQ(mkfifo((docs + "/a/pipe.dwg").c_str(), 0600), 0);
    test::WriteTextFile(inst.common + "/RecentDocs.txt",
                        docs + "/a/b/young.dwg\r\n" + docs + "/a/old.dwg\r\n" + docs + "/a/pipe.dwg\r\n" +
                            docs + "/gone.dwg\r\n" + docs + "/a/b/second.dwg\r\n");
    LoadRecentDocs(*ctx);
    // Only the two young regular files remain, and second.dwg comes before young.dwg although the
    // file lists it later, so the loaded list is kept ordered.
    EXPECT_EQ(ctx->RecentDocsList.Lines(),
              (std::vector<std::string>{docs + "/a/b/second.dwg", docs + "/a/b/young.dwg"}));
    // The file itself is not rewritten.
    EXPECT_NE(test::ReadTextFile(inst.common + "/RecentDocs.txt").find("gone.dwg"), std::string::npos);
    // The tree filter holds every ancestor of the kept documents, up to the root "/".
    EXPECT_GE(ctx->TreeFilterFolders.IndexOf(docs + "/a/b"), 0);
    EXPECT_GE(ctx->TreeFilterFolders.IndexOf(docs + "/a"), 0);
    EXPECT_GE(ctx->TreeFilterFolders.IndexOf("/"), 0);
}

TEST(RecentDocs, AFileOnADeadMountDoesNotHoldUpTheStart) {
    // The probe stands in for stat: "/dead/..." never answers in time.
    const FileDateProbe probe = [](const std::string &path) -> std::optional<DateTime> {
        // This probe never answers within the 200 ms allowance given below.
        if (path.rfind("/dead/", 0) == 0)
            std::this_thread::sleep_for(std::chrono::seconds(3));
        if (path.find("gone") != std::string::npos)
            return std::nullopt;
        // Dates come back as plain day numbers: 10 for "old" and 100 otherwise. With a cutoff of
        // 50, only the 100s are kept.
        return path.find("old") != std::string::npos ? 10.0 : 100.0;
    };
    StringList list(true);
    for (const char *path :
         {"/a/young.dwg", "/a/old.dwg", "/b/gone.dwg", "/c/young.dwg", "/dead/x.dwg", "/e/young.dwg"})
        list.Add(path);
    const auto start = std::chrono::steady_clock::now();
    // The call has to give up on the dead path after its allowance, so the whole call ends well
    // inside the 2 seconds checked next.
    PurgeRecentDocs(list, 50.0, probe, std::chrono::milliseconds(200));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // What was answered follows the rule; the dead file and the ones queued behind it count as missing.
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"/a/young.dwg", "/c/young.dwg"}));

    StringList quick(true);
    quick.Add("/a/young.dwg");
    quick.Add("/e/young.dwg");
    // With 2000 ms and no dead path, both answers arrive in time and both entries stay.
    PurgeRecentDocs(quick, 50.0, probe, std::chrono::milliseconds(2000));
    EXPECT_EQ(quick.Count(), 2);
}

TEST(RecentDocs, TreeFilterFoldersAreEveryAncestor) {
    struct Case {
        std::vector<std::string> docs;
        std::vector<std::string> want; // sorted
    } cases[] = {
        {{"/a/b/x.dwg"}, {"/", "/a", "/a/b"}},
        {{"/a/b/x.dwg", "/a/b/y.dwg"}, {"/", "/a", "/a/b"}},
        {{"/x.dwg"}, {"/"}},
        {{"rel/y.dwg"}, {"rel"}},
        {{"/srv/share/p/x.dwg", "/srv/other.dwg"}, {"/", "/srv", "/srv/share", "/srv/share/p"}},
    };
    for (const Case &c : cases) {
        StringList docs(true), folders(true);
        for (const std::string &d : c.docs)
            docs.Add(d);
        // Each ancestor folder of each document appears once. The second and fifth cases show that
        // shared ancestors are not repeated.
        BuildTreeFilterFolders(docs, folders);
        EXPECT_EQ(folders.Lines(), c.want) << c.docs.front();
    }
}

TEST(Analytics, OwnLinesAreDecipheredInFileOrder) {
    ViewerInstall inst;
    FakeClock clock;
    FakePrompter prompter;
    auto ctx = inst.MakeContext(clock, prompter);
    ctx->SetupCommonFileLocation = inst.common;
    ctx->common.settings.PrivacyCode = "1234567";
    StringList lines;
    lines.Add("1234567WD4_03?zeta2024-05=cad.exe(1,2)");
    // A line under another privacy code is enciphered with the same code here, yet the loader
    // keeps only lines carrying its own code's prefix.
    lines.Add("7654321WD4_03?other2024-05=cad.exe(1,2)");
    lines.Add("1234567WD4_03?alpha2024-05=cad.exe(3,4)");
    FixedSaltSource salts({11, 22, 33});
    // The lines are enciphered with the context's code, so the loader can decipher them.
    EncipherLines(lines, "1234567", salts);
    test::WriteTextFile(inst.common + "/Analytics/AppAnalytics.dat", lines.Text());
    LoadAnalytics(*ctx);
    // Kept lines come back deciphered in file order, zeta before alpha, not sorted.
    EXPECT_EQ(ctx->AppAnalyticsLines.Lines(),
              (std::vector<std::string>{"1234567WD4_03?zeta2024-05=cad.exe(1,2)",
                                        "1234567WD4_03?alpha2024-05=cad.exe(3,4)"}));
    // The other analytics list stays empty when its file is never written.
    EXPECT_TRUE(ctx->VarnAnalyticsLines.Empty());
}

TEST(Users, MissingOrEmptyFileGivesTheDefaultUser) {
    // nullptr means no users file is written at all; an empty file and a lone line break both
    // count as empty.
    for (const char *content : {static_cast<const char *>(nullptr), "", "\r\n"}) {
        ViewerInstall inst;
        FakeClock clock;
        FakePrompter prompter;
        auto ctx = inst.MakeContext(clock, prompter);
        ctx->common.UserDataFolder = inst.data + "/Ostra/Wendrake";
        if (content)
            test::WriteTextFile(ctx->UsersFilePath(), content);
        LoadUserLines(*ctx);
        ASSERT_EQ(ctx->UserLines.Count(), 1);
        // The default line starts with the current login name; its remaining fields are fixed
        // values.
        EXPECT_EQ(ctx->UserLines[0], GetCurrentUserName() + "=Active|320159|8.00|40.00|");
    }
}

TEST(Users, ExistingFileIsKeptAndWrittenBackWhole) {
    ViewerInstall inst;
    FakeClock clock;
    FakePrompter prompter;
    auto ctx = inst.MakeContext(clock, prompter);
    ctx->common.UserDataFolder = inst.data + "/Ostra/Wendrake";
    // The file holds Bob before Ann.
    test::WriteTextFile(ctx->UsersFilePath(), "Bob=Active|255|7.50|37.50|\r\nAnn=Inactive|0|8.00|40.00|\r\n");
    LoadUserLines(*ctx);
    EXPECT_EQ(ctx->UserLines.Count(), 2);
    ctx->UserLines.Add("Cy=Active|1|8.00|40.00|");
    ASSERT_TRUE(SaveUserLines(*ctx));
    // The save writes every line back, in name order, each ending in CRLF, with the added line
    // included.
    EXPECT_EQ(test::ReadTextFile(ctx->UsersFilePath()),
              "Ann=Inactive|0|8.00|40.00|\r\nBob=Active|255|7.50|37.50|\r\nCy=Active|1|8.00|40.00|\r\n");
}

TEST(Users, SaveIntoAFolderThatCannotBeMadeFails) {
    ViewerInstall inst;
    FakeClock clock;
    FakePrompter prompter;
    auto ctx = inst.MakeContext(clock, prompter);
    // A plain file sits where a parent folder would have to be created, so creating the save's
    // folder fails.
    test::WriteTextFile(inst.data + "/blocker", "x");
    ctx->common.UserDataFolder = inst.data + "/blocker/Wendrake";
    LoadUserLines(*ctx);
    EXPECT_FALSE(SaveUserLines(*ctx));
}

TEST(ViewerLog, OnlyLowerCasePlusESwitchesItOn) {
    struct Case {
        std::vector<std::string> args;
        bool on;
    } cases[] = {{{"+e"}, true}, {{"+E"}, false}, {{}, false}, {{"x", "+e"}, false}};
    for (const Case &c : cases) {
        test::TempDir dir;
        FakeClock clock;
        FakePrompter prompter;
        ViewerContext ctx(clock, prompter);
        // A data folder the timer has not made yet.
        ctx.common.UserDataFolder = dir.File("data/Ostra/Wendrake");
        SetupViewerLog(ctx, c.args);
        EXPECT_EQ(ctx.common.log.LoggingEnabled(), c.on);
        // The log path is set whether or not logging is on.
        EXPECT_EQ(ctx.common.log.Path(), dir.File("data/Ostra/Wendrake/ViewErrorLog.log"));
        ctx.common.log.AppendLogLine("start");
        // When logging is on, appending creates the log file and the data folders that did not
        // exist yet; when it is off, nothing is written.
        EXPECT_EQ(IsRegularFile(ctx.common.log.Path()), c.on);
    }
}

TEST(CalendarRange, CurrentWeekStartsOnTheConfiguredDay) {
    // 2024-05-05 was a Sunday; one week of days times every first weekday.
    for (int offset = 0; offset < 7; ++offset) {
        // Adding 0.75 puts the time at 18:00, so the week range has to ignore the time of day.
        const DateTime now = EncodeDate(2024, 5, 5) + offset + 0.75;
        for (int firstDay = 0; firstDay <= 6; ++firstDay) {
            const auto [first, last] = CurrentWeekRange(now, firstDay);
            EXPECT_EQ(last - first, 6);
            EXPECT_LE(first, DaySerial(now)) << offset << " " << firstDay;
            EXPECT_GE(last, DaySerial(now)) << offset << " " << firstDay;
            // DayOfWeek counts from 1 for Sunday: firstDay 0 on Sunday 2024-05-05 must give a
            // range starting that same day, with DayOfWeek 1.
            EXPECT_EQ(DayOfWeek(first), firstDay + 1) << offset << " " << firstDay;
        }
    }
    // Monday first: on a Sunday the previous Monday, on a Monday that day.
    EXPECT_EQ(CurrentWeekRange(EncodeDate(2024, 5, 5), 1).first, static_cast<int>(EncodeDate(2024, 4, 29)));
    EXPECT_EQ(CurrentWeekRange(EncodeDate(2024, 5, 6), 1).first, static_cast<int>(EncodeDate(2024, 5, 6)));
}

TEST(FrameRules, ThumbnailListHasOneRule) {
    struct Case {
        int width;
        double scale;
        bool active;
        int size;
    } cases[] = {{0, 1, false, 0},      {1, 1, false, 0},  {2, 1, true, 0},
                 {64, 1, true, 0},      {65, 1, true, 25}, {256, 1, true, 216},
                 {256, 1.5, true, 196}, {65, 2, true, 0},  {81, 2, true, 1}};
    for (const Case &c : cases) {
        // The cases fit this rule: off below width 2, size 0 up to 64, and above that the width
        // minus 40 times the scale, floored at zero. For example 256 gives 216, 256 at scale 1.5
        // gives 196, and 81 at scale 2 gives 1, while 65 at scale 2 gives 0.
        const ThumbnailState s = ThumbnailRule(c.width, c.scale);
        EXPECT_EQ(s.active, c.active) << c.width;
        EXPECT_EQ(s.size, c.size) << c.width << " " << c.scale;
    }
}

TEST(FrameRules, ThumbnailSplitterKeepsTheMiddleWide) {
    struct Case {
        int before, after;
        bool accepted;
    } cases[] = {{900, 650, true}, {900, 649, false}, {700, 600, false}, {600, 620, true}, {600, 600, true}};
    for (const Case &c : cases)
        EXPECT_EQ(AcceptThumbSplitterMove(c.before, c.after), c.accepted) << c.before << " " << c.after;
}

TEST(FrameRules, TheSidePanesGiveWayToTheFilePaneDownToTheirFloors) {
    struct Case {
        const char *what;
        std::array<int, 3> kept;
        int room;
        std::array<int, 3> sizes;
    } cases[] = {
        {"room for all", {240, 500, 200}, 1100, {240, 660, 200}},
        {"in proportion", {240, 500, 200}, 900, {184, 600, 116}}, // 140 short: 56 of 100, 84 of 150
        {"at the floors", {240, 500, 200}, 700, {140, 510, 50}},
        {"a closed thumbnail pane stays closed", {240, 500, 1}, 700, {140, 559, 1}},
        {"side panes already narrow", {100, 500, 40}, 700, {100, 560, 40}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SqueezeSidePanes(c.kept, c.room, 140, 50, 600), c.sizes) << c.what;
}

TEST(FrameRules, CalendarPaneShowsWholeMonths) {
    struct Case {
        int w, h, top;
        int rows, columns, width, height;
    } cases[] = {
        {400, 330, 49, 1, 2, 394, 153}, {196, 100, 49, 1, 1, 197, 153}, {600, 400, 49, 2, 3, 591, 306}};
    for (const Case &c : cases) {
        // Each month cell is 197 by 153. Columns are w/197 and rows (h−top)/153, each at least
        // one. So 600×400 gives 3 columns (591) and 2 rows ((400−49)/153 → 2, i.e. 306).
        const CalendarGrid g = CalendarPaneLayout(c.w, c.h, c.top);
        EXPECT_EQ(g.rows, c.rows);
        EXPECT_EQ(g.columns, c.columns);
        EXPECT_EQ(g.width, c.width);
        EXPECT_EQ(g.height, c.height);
    }
}

TEST(FrameRules, ProgressBarBlendsFromSilver) {
    // A position of 0 or 1 out of 100 stays at the starting colour.
    EXPECT_EQ(ProgressBarColor(0, 100), 0x00C0C0C0u);
    EXPECT_EQ(ProgressBarColor(1, 100), 0x00C0C0C0u);
    // At the maximum and beyond, the colour is held at the end colour.
    EXPECT_EQ(ProgressBarColor(100, 100), 0x004E29F1u);
    EXPECT_EQ(ProgressBarColor(200, 100), 0x004E29F1u);
}

} // namespace
} // namespace wd
