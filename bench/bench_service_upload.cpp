// The analytics service upload of a year of 20 users (about 1,000 rows in each table) to the
// throw-away MariaDB server on loopback (tools/service_test_server.sh), through the "Teskavon"
// tab as the user starts it: the time to "Data Successfully Uploaded." (target: under 10 s) and
// the longest pause of the window's event loop meanwhile (it must keep answering input).
#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/session/temp_folder.h"
#include "support/bench_widgets_main.h"
#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "support/service_test_database.h"
#include "viewer/main/core/viewer_context.h"
#include "viewer/reports/teskavon_tab.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace wd;

constexpr int kUsers = 20;
constexpr int kWeeks = 52;

void BM_UploadYearOfTwentyUsers(benchmark::State &state) {
    // Without a reachable test server the benchmark is skipped with a message rather than run
    // against nothing.
    std::optional<ServiceSettings> base = test::ServiceTestSettings();
    if (!base) {
        state.SkipWithError("no analytics test server (tools/service_test_server.sh)");
        return;
    }
    std::vector<std::string> users;
    for (int u = 0; u < kUsers; ++u)
        users.push_back("user" + std::to_string(u));
    // Built once for all iterations; the rows source set on the tab below hands back a copy of it
    // on each call.
    const UploadInputs inputs = test::WeeksOfUploads(users, kWeeks, 3);
    double worstSeconds = 0, worstGapMs = 0;
    for (auto _ : state) {
        // Everything up to ResumeTiming is untimed: a new test database, a private folder and a
        // settings file for each iteration.
        state.PauseTiming();
        test::ServiceTestDatabase db(*base);
        // This username and email are the same ones the context gets as its owner further down.
        db.Query("INSERT INTO yuxo_users (username, email) VALUES ('bench', 'bench@x')");
        PrivateTempFolder folder("wendrake-bench");
        const std::string settings = JoinPath(folder.Path(), "AnalyticsService.ini");
        const ServiceSettings &s = db.Settings();
        // The settings file uses CRLF line ends and carries the server password, so chmod leaves
        // it readable and writable by the owner only.
        WriteFileAtomic(settings, "[AnalyticsService]\r\nHost=" + s.Host +
                                      "\r\nPort=" + std::to_string(s.Port) + "\r\nUser=" + s.User +
                                      "\r\nPassword=" + s.Password + "\r\nDatabase=" + s.Database + "\r\n");
        ::chmod(settings.c_str(), 0600);
        FakeClock clock{46000.5};
        FakePrompter prompter;
        ViewerContext ctx(clock, prompter, KeyStore(folder.Path()));
        ctx.SetupCommonFileLocation = folder.Path();
        TTeskavonTab tab(ctx, db.Factory());
        tab.SetSettingsPath(settings);
        tab.SetRowsSource([&inputs] { return inputs; });
        ctx.OwnerName = "bench";
        ctx.OwnerEmail = "bench@x";
        tab.show();
        QEventLoop loop;
        bool uploaded = false;
        // The loop ends when the tab reports the upload finished, and the ok flag is kept for the
        // check after the loop.
        QObject::connect(&tab, &TTeskavonTab::UploadFinished, &loop, [&](bool ok) {
            uploaded = ok;
            loop.quit();
        });
        // A 10 ms ticker records the longest wait between ticks: if the event loop is blocked for
        // 300 ms, restart returns about 300 and gapMs rises to it.
        QElapsedTimer sinceTick;
        double gapMs = 0;
        QTimer ticker;
        ticker.setInterval(10);
        QObject::connect(&ticker, &QTimer::timeout,
                         [&] { gapMs = std::max(gapMs, static_cast<double>(sinceTick.restart())); });
        // Timing resumes before the timers start, so the measured time covers the click, the
        // upload and the finish signal.
        state.ResumeTiming();
        QElapsedTimer elapsed;
        elapsed.start();
        sinceTick.start();
        ticker.start();
        // The click is posted with a zero delay so it runs inside loop.exec; a finish signal and
        // quit that came before exec started would not end the loop.
        QTimer::singleShot(0, &tab, [&tab] { tab.Button3Click(); });
        loop.exec();
        ticker.stop();
        const double seconds = elapsed.elapsed() / 1000.0;
        state.PauseTiming();
        // On failure the tab's log lines and every message box shown are written to stderr before
        // the benchmark is skipped.
        if (!uploaded) {
            for (const std::string &line : tab.LogLines())
                std::fprintf(stderr, "%s\n", line.c_str());
            for (const auto &box : prompter.shown)
                std::fprintf(stderr, "box: %s\n", box.text.c_str());
            state.SkipWithError("the upload did not succeed");
            return;
        }
        // Only the worst iteration counts; the row counters are overwritten on each pass, so they
        // report the last upload's tables.
        worstSeconds = std::max(worstSeconds, seconds);
        worstGapMs = std::max(worstGapMs, gapMs);
        state.counters["varn_rows"] =
            static_cast<double>(db.Count("SELECT COUNT(*) FROM yuxo_wendrake_varn_data"));
        state.counters["app_rows"] =
            static_cast<double>(db.Count("SELECT COUNT(*) FROM yuxo_wendrake_app_data"));
        state.ResumeTiming();
    }
    state.counters["seconds"] = worstSeconds;
    state.counters["max_event_gap_ms"] = worstGapMs;
    // Both targets are checked once after all iterations: 10 s for the whole upload and 250 ms for
    // the longest event-loop pause.
    if (worstSeconds >= 10.0)
        state.SkipWithError("the upload took 10 s or more");
    else if (worstGapMs > 250.0)
        state.SkipWithError("the window stopped answering input for more than 250 ms");
}
// Fixed at two runs, because each iteration sets up its own database and performs a full upload.
BENCHMARK(BM_UploadYearOfTwentyUsers)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv) {
    return wd::test::RunBenchmarksWithWidgets(argc, argv);
}
