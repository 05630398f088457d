/*
 * Builds drawings for tests: it writes the file's bytes and, when users are given, builds a
 * one-entry doc cache from their totals and day lines. It then writes that cache's sidecar store
 * through WriteProps, using a frozen clock and fixed salts. TestUser only fills a TUserData with a
 * name and two totals.
 */
#include "support/drawing_fixture.h"

#include "platform/time/clock.h"
#include "shared/common_state.h"
#include "shared/time_store.h"
#include "support/test_support.h"

namespace wd::test {

TUserData TestUser(const std::string &name, int edit, int elapsed) {
    TUserData u;
    u.Name = name;
    u.EditSeconds = edit;
    u.ElapsedSeconds = elapsed;
    return u;
}

bool WriteDrawing(const std::string &path, const std::string &bytes, const std::vector<DrawingUser> &users,
                  const std::string &privacyCode) {
    WriteTextFile(path, bytes);
    // With no users only the bytes are written, and the result is true.
    if (users.empty())
        return true;
    FrozenClock clock(46000.5);
    CommonState common(ProgramKind::Viewer, clock);
    common.settings.PrivacyCode = privacyCode;
    // Each day line is LinePrefix + "03?" + name + day; for code "k", user "ann" and day
    // "46000=(.3750-.4167)|" it reads "kWD4_03?ann46000=(.3750-.4167)|".
    common.settings.LinePrefix = privacyCode + "WD4_";
    DocCache cache;
    TDocData doc;
    SetDocPathFields(path, doc);
    // Both lists start with one empty element before the users' entries.
    std::vector<TUserData> userData{TUserData{}};
    std::vector<std::string> dayLines{std::string()};
    for (const DrawingUser &u : users) {
        TUserData d;
        d.Name = u.name;
        d.EditSeconds = u.edit;
        d.ElapsedSeconds = u.elapsed;
        userData.push_back(d);
        for (const std::string &day : u.days)
            dayLines.push_back(common.settings.LinePrefix + "03?" + u.name + day);
    }
    int index = StoreDocEntry(cache, doc, userData, dayLines);
    SidecarStreamStore store;
    FixedSaltSource salts{{11, 2222, 333333, 44444444}};
    // The result is WriteProps' own, so false means the store write failed.
    return WriteProps(common, store, salts, cache, index);
}

} // namespace wd::test
