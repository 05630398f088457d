// Start-up time of the viewer to its first shown window, with a common folder holding a year of
// records for 20 users: session, task and activity lines, weekly analytics and a recent list.
#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/log/prompter.h"
#include "platform/session/temp_folder.h"
#include "platform/time/clock.h"
#include "platform/time/datetime.h"
#include "shared/line_cipher.h"
#include "support/bench_widgets_main.h"
#include "support/fake_prompter.h"
#include "viewer/main/core/viewer_context.h"
#include "viewer/main/core/viewer_startup.h"
#include "viewer/main/window/wendrake_form.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

using namespace wd;

constexpr int kUsers = 20;
constexpr int kDays = 365;
constexpr const char *kCode = "1234567";

// Creates the parent folders first, so paths under subfolders that do not exist yet, such as
// Analytics, can be written.
void Write(const std::string &path, const std::string &text) {
    ForceDirectoryPath(ExtractFileDir(path));
    WriteFileAtomic(path, text);
}

// Takes the lines by value, so enciphering them leaves the caller's list untouched.
std::string Enciphered(StringList lines) {
    FixedSaltSource salts({1234, 98765, 424242, 7});
    EncipherLines(lines, kCode, salts);
    return lines.Text();
}

// The installation: program folder, timer folder and common folder under root.
void MakeInstallation(const std::string &root) {
    const std::string common = root + "/common";
    // The viewer's SetUp.ini points it at the timer folder, the common folder and the privacy code
    // used to encipher the files below.
    Write(root + "/bin/Configure/SetUp.ini", "[Install]\r\nLogProgramLocation=" + root +
                                                 "/timer\r\nCommonFileLocation=" + common +
                                                 "\r\nPrivacyCode=" + kCode + "\r\n");
    Write(root + "/timer/Configure/Wendrake.ini",
          "[Install]\r\nCommonFileLocation=" + common + "\r\nPrivacyCode=" + kCode +
              "\r\n[Applications]\r\nacad.exe=1\r\nsldworks.exe=1\r\ninventor.exe=1\r\nnotepad.exe=0\r\n"
              "[FileExtensions]\r\n*.dwg=1\r\n*.dxf=1\r\n*.sldprt=1\r\n*.ipt=1\r\n");
    // Today comes from the wall clock, the same source as the SystemClock used by the benchmark,
    // so the records always end on the day before the run.
    const int today = DaySerial(DateTimeFromUnix(std::time(nullptr)));
    StringList sessions, tasks, activity, recent, app, varn;
    for (int u = 0; u < kUsers; ++u) {
        const std::string user = "User " + std::to_string(u);
        // Covers today - 365 through today - 1 with three lines per day, which gives 7,300 lines
        // in each of the three files for 20 users.
        for (int d = today - kDays; d < today; ++d) {
            const std::string day = std::to_string(d);
            sessions.Add(user + "|" + day + "|(.3333-.5000)|(.5417-.7083)|");
            // d % 17 cycles through 17 task names.
            tasks.Add(user + "|" + day + "|Drawing set " + std::to_string(d % 17) + "|8:00 AM|12:00 PM|4.0|");
            activity.Add(user + "|" + day + "|Checking|1:00 PM|5:00 PM|4.0|");
        }
        // The weeks are labelled 1_2024 to 52_2024 whatever the run date, and each week adds one
        // app line and one varn line per user.
        for (int w = 1; w <= 52; ++w) {
            const std::string week = std::to_string(w) + "_2024";
            app.Add(std::string(kCode) + "WD4_" + user + "|" + week + "|acad.exe=3600|sldworks.exe=1800|");
            varn.Add(std::string(kCode) + "WD4_" + user + "|" + week + "|1|2|3|4|5|6|7|8|");
        }
        // Ten real drawing files per user are created and listed, 200 recent entries in all,
        // matching the "recent" counter.
        for (int f = 0; f < 10; ++f) {
            const std::string doc =
                root + "/docs/project" + std::to_string(u) + "/sheet" + std::to_string(f) + ".dwg";
            Write(doc, "drawing");
            recent.Add(doc);
        }
    }
    Write(common + "/Sessions.dat", Enciphered(sessions));
    Write(common + "/Tasks.dat", Enciphered(tasks));
    Write(common + "/Activity.dat", Enciphered(activity));
    Write(common + "/Analytics/AppAnalytics.dat", Enciphered(app));
    Write(common + "/Analytics/VarnAnalytics.dat", Enciphered(varn));
    // The recent list is written as plain text, not enciphered.
    Write(common + "/RecentDocs.txt", recent.Text());
}

void BM_ViewerStartupToFirstShownWindow(benchmark::State &state) {
    PrivateTempFolder root("wdbench-");
    MakeInstallation(root.Path());
    // With overwrite set to 1, the viewer's config and data locations point inside the temporary
    // root for this process.
    setenv("XDG_CONFIG_HOME", (root.Path() + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root.Path() + "/data").c_str(), 1);
    SystemClock clock;
    FakePrompter prompter;
    for (auto _ : state) {
        // A new context for each iteration; its key store lives under the same config root that
        // XDG_CONFIG_HOME points to.
        ViewerContext ctx(clock, prompter, KeyStore(root.Path() + "/config/Ostra/Wendrake"));
        ctx.ViewerProgramPath = root.Path() + "/bin/WendrakeView";
        ctx.ViewerProgramFolder = root.Path() + "/bin";
        // A failed start-up ends the loop at once, so no window is built from a half-initialised
        // context.
        if (!InitViewerGlobals(ctx)) {
            state.SkipWithError("start-up failed");
            break;
        }
        TWendrakeForm form(ctx);
        // The timed part ends once FormCreate returns and the window's visibility has been read.
        form.FormCreate({});
        benchmark::DoNotOptimize(form.isVisible());
        // Hiding the window and draining pending events is left out of the timing, so the next
        // iteration starts with no window from this one shown.
        state.PauseTiming();
        form.hide();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    // Both counters are computed from the constants, not measured: 20 * 10 = 200 and 20 * 52 * 2 =
    // 2,080.
    state.counters["recent"] = kUsers * 10;
    state.counters["analytics_lines"] = kUsers * 52 * 2;
}
// Runs for at least 2 s in total.
BENCHMARK(BM_ViewerStartupToFirstShownWindow)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv) {
    return wd::test::RunBenchmarksWithWidgets(argc, argv);
}
