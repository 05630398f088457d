#include "timer/recent/opens.h"

#include "platform/files/paths.h"
#include "platform/text/text.h"

#include <algorithm>
#include <chrono>

namespace wd {

double UnixSecondsNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void RecentOpens::Note(const std::string &path, double when, uint32_t frontPid) {
    opens_.erase(std::remove_if(opens_.begin(), opens_.end(),
                                [&](const OpenedFile &o) { return SameText(o.Path, path); }),
                 opens_.end());
    opens_.push_front({path, when, frontPid});
    if (opens_.size() > kKept)
        opens_.pop_back();
}

std::optional<OpenedFile> RecentOpens::Newest(const std::vector<std::string> &paths, double since,
                                              uint32_t frontPid) const {
    for (const OpenedFile &o : opens_) {
        if (o.When < since)
            break;
        if (o.FrontPid != frontPid)
            continue;
        for (const std::string &p : paths)
            if (SameText(o.Path, p))
                return o;
    }
    return std::nullopt;
}

std::optional<OpenedFile> RecentOpens::OtherOfName(const std::string &path, double since,
                                                   uint32_t frontPid) const {
    const std::string name = ExtractFileName(path);
    for (const OpenedFile &o : opens_) {
        if (o.When <= since)
            break;
        if (o.FrontPid == frontPid && !SameText(o.Path, path) && SameText(ExtractFileName(o.Path), name))
            return o;
    }
    return std::nullopt;
}

} // namespace wd
