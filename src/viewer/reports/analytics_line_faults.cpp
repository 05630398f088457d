/*
 * Runs every analytics line through the shared parsers and collects one text per line that does
 * not read whole, numbered from 1 and naming the file. An application line counts as faulty when
 * its key does not parse. It also counts as faulty when its items, rebuilt from the counts the
 * parser kept, differ from the stored text, which means some item was skipped. A usage line counts
 * as faulty only when its key does not parse.
 */
#include "viewer/reports/analytics_line_faults.h"

#include "shared/analytics_lines.h"

namespace wd {

namespace {

// The items as the timer writes them from what the walk read: equal to the stored text only when
// nothing was skipped.
std::string Rebuilt(const std::vector<AppItemCounts> &items) {
    // Each item is written as name(InputWeight,ActiveTicks) with nothing between items, e.g.
    // a.exe(3,5)b.exe(0,2).
    std::string text;
    for (const AppItemCounts &item : items)
        text.append(item.Name)
            .append("(")
            .append(std::to_string(item.Counts.InputWeight))
            .append(",")
            .append(std::to_string(item.Counts.ActiveTicks))
            .append(")");
    return text;
}

} // namespace

std::vector<std::string> AnalyticsLineFaults(const StringList &appLines, const StringList &usageLines) {
    std::vector<std::string> faults;
    for (int i = 0; i < appLines.Count(); ++i) {
        std::optional<AppLineParts> parts = ParseAppLine(appLines[i]);
        if (!parts)
            faults.push_back(std::string(kAppAnalyticsFile) + " line " + std::to_string(i + 1) +
                             ": no user and week key, skipped");
        else if (Rebuilt(ParseAppCounts(parts->Items)) != parts->Items)
            faults.push_back(std::string(kAppAnalyticsFile) + " line " + std::to_string(i + 1) +
                             ": damaged items skipped");
    }
    for (int i = 0; i < usageLines.Count(); ++i)
        if (!ParseUsageLine(usageLines[i]))
            faults.push_back(std::string(kVarnAnalyticsFile) + " line " + std::to_string(i + 1) +
                             ": no week and user key, skipped");
    return faults;
}

} // namespace wd
