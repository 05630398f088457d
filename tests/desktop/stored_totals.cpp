/*
 * Reads back what the timer stored, the same way the viewer reads it: a drawing's entry and one
 * user's totals from the drawing's sidecar store, and the session spans from the common folder's
 * session records. StoredUserTotals builds on StoredDocEntry, which reads with a viewer state set
 * up for the given privacy code and user.
 */
#include "desktop/stored_totals.h"

#include "platform/files/file_utils.h"
#include "platform/time/clock.h"
#include "shared/common_state.h"
#include "shared/day_spans.h"
#include "shared/records.h"
#include "shared/stream_store.h"
#include "shared/time_store.h"
#include "support/fake_clock.h"

namespace wd::test {

std::optional<TDocAndUsers> StoredDocEntry(const std::string &path, const std::string &user,
                                           const std::string &privacyCode) {
    // With no sidecar store file for the drawing there is nothing to read, so no state is built.
    if (!IsRegularFile(SidecarStorePath(path)))
        return std::nullopt;
    FakeClock clock(SystemClock().Now());
    CommonState common(ProgramKind::Viewer, clock);
    common.settings.PrivacyCode = privacyCode;
    // The line prefix is the privacy code followed by WD4_, for example Tk55-testWD4_ for the
    // default code.
    common.settings.LinePrefix = privacyCode + "WD4_";
    common.CurrentUser = user;
    SidecarStreamStore store;
    DocCache cache;
    if (!ReadProps(common, store, cache, path) || cache.AllDocsArray.empty())
        return std::nullopt;
    // When ReadProps yields several entries, the last one is returned.
    return cache.AllDocsArray.back();
}

std::optional<TUserData> StoredUserTotals(const std::string &path, const std::string &user,
                                          const std::string &privacyCode) {
    const std::optional<TDocAndUsers> entry = StoredDocEntry(path, user, privacyCode);
    if (!entry)
        return std::nullopt;
    for (const TUserData &u : entry->Users)
        if (u.Name == user)
            return u;
    return std::nullopt;
}

std::vector<double> StoredSessionSpans(const std::string &commonFolder, const std::string &privacyCode) {
    const StringList sessions =
        LoadRecordLines(RecordFilePath(commonFolder, RecordKind::Session), privacyCode, RecordKind::Session);
    std::vector<double> out;
    for (const std::string &line : sessions.Lines())
        if (std::optional<SessionDayLine> day = ParseSessionDayLine(line))
            for (const std::string &span : day->Spans) {
                const size_t dash = span.find('-');
                // The start is read from after the span's first character up to the dash, and the
                // end from after the dash up to ')'. The leading "0" lets an empty part read as
                // zero. For example, (0.2500-0.2501) gives (0.2501 − 0.25) × 86400 = 8.64 s.
                out.push_back((std::stod("0" + span.substr(dash + 1, span.find(')') - dash - 1)) -
                               std::stod("0" + span.substr(1, dash - 1))) *
                              86400);
            }
    return out;
}

} // namespace wd::test
