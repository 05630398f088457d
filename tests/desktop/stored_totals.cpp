#include "desktop/stored_totals.h"

#include "platform/files/file_utils.h"
#include "platform/time/clock.h"
#include "shared/common_state.h"
#include "shared/stream_store.h"
#include "shared/time_store.h"
#include "support/fake_clock.h"

namespace wd::test {

std::optional<TUserData> StoredUserTotals(const std::string &path, const std::string &user,
                                          const std::string &privacyCode) {
    if (!IsRegularFile(SidecarStorePath(path)))
        return std::nullopt;
    FakeClock clock(SystemClock().Now());
    CommonState common(ProgramKind::Viewer, clock);
    common.settings.PrivacyCode = privacyCode;
    common.settings.LinePrefix = privacyCode + "WD4_";
    common.CurrentUser = user;
    SidecarStreamStore store;
    DocCache cache;
    if (!ReadProps(common, store, cache, path) || cache.AllDocsArray.empty())
        return std::nullopt;
    for (const TUserData &u : cache.AllDocsArray.back().Users)
        if (u.Name == user)
            return u;
    return std::nullopt;
}

} // namespace wd::test
