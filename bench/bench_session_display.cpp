// Cost of the session display's data for a year of work: 20 users' sessions over 400 days
// (8,000 lines of two spans each), the calendar on all 400 days: the lines taken, the bars and
// the tree with its totals. Should stay under 150 ms.
#include "platform/settings/string_list.h"
#include "platform/text/format.h"
#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "viewer/main/core/viewer_context.h"
#include "viewer/main/documents/history_logic.h"
#include "viewer/main/history/history_tree.h"
#include "viewer/main/history/session_display.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_DisplaySessionWithTree(benchmark::State &bench) {
    wd::FakeClock clock;
    wd::FakePrompter prompter;
    wd::ViewerContext ctx(clock, prompter);
    const int first = 46000, last = first + 399;
    for (int u = 0; u < 20; ++u)
        ctx.UserLines.Add("User" + std::to_string(u) + "=Active|1|8|40|");
    wd::GetUserProps(ctx);
    wd::StringList lines(true);
    for (int u = 0; u < 20; ++u)
        for (int d = first; d <= last; ++d)
            lines.Add("User" + std::to_string(u) + wd::DaySerialText(d) + "=(.3333-.5000)|(.5417-.7083)|");
    const wd::HourColumns h = wd::HourGridColumns(8 / 24.0, 17 / 24.0);
    const std::vector<int> days = wd::CalendarDays(first, last);
    for (auto _ : bench) {
        ctx.SessionLines = lines;
        const wd::SessionData d = wd::PrepareSessions(ctx, first, last, [] { return 0.5; }, {});
        const auto bars =
            wd::HistoryBars(d.items, h, days, [&ctx](const std::string &user) -> std::optional<uint32_t> {
                return wd::IsUserActive(ctx, user) ? std::optional<uint32_t>(1) : std::nullopt;
            });
        wd::LogTreeOptions o;
        o.firstDay = first;
        o.lastDay = last;
        o.rootExpanded = true;
        const wd::TreeNode root = wd::CreateLogTree(d.items, ctx, o);
        benchmark::DoNotOptimize(bars.size() + root.children.size());
    }
}
BENCHMARK(BM_DisplaySessionWithTree)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
