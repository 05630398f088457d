// The weekly analytics lines: a usage line's value and an application line's items. Part 0 is the
// value or the items, part 1 a program name.
#include "fuzz_input.h"

#include "shared/analytics_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    wd::fuzz::Input input(data, size);
    const std::string &text = input.Part(0);
    const std::string &exe = input.Part(1);
    wd::IsAnalyticsLine("Pq83-fuzzWD4_", text);
    wd::TAnalyticsRec rec;
    wd::ParseUsageLineValue(text, rec);
    wd::UsageLineValue(rec);
    wd::ParseCountPair(exe, text);
    std::string items = wd::SetCountPair(text, exe, wd::CountPair{3, 4});
    wd::ParseCountPair(exe, items);
    // The viewer's side: the line split at its key, and every item of the rest.
    if (auto app = wd::ParseAppLine(text))
        wd::ParseAppCounts(app->Items);
    if (auto usage = wd::ParseUsageLine(text))
        wd::ParseUsageLineValue(usage->Value, rec);
    wd::ParseAnalyticsWeekKey(exe);
    for (const wd::AppItemCounts &item : wd::ParseAppCounts(text))
        if (item.Name.empty())
            __builtin_trap();
    return 0;
}
