// What the KWin script reports is read as untrusted text, and the script is made only for a
// unique bus name.
#include "platform/desktop/kwin_script.h"

#include <gtest/gtest.h>

namespace wd {
namespace {

TEST(KWinScript, ReportsAreCheckedFieldByField) {
    struct Case {
        const char *what;
        KWinWindowReport report;
        bool kept;
        uint32_t pid, x11Id;
        size_t titleBytes;
    };
    // The title is kMaxReportedTitle-1 'a's followed by a two-byte é, so a cut at the limit would
    // split é; the expected size of kMaxReportedTitle-1 means the whole character is dropped.
    const std::string longTitle =
        std::string(kMaxReportedTitle - 1, 'a') + "\xC3\xA9tude"; // é across the cut
    // A bad pid or X id does not drop the report: either is read as 0 unless it is plain decimal
    // within 32 bits, so a sign, a space, letters, hex or 2^32 all give 0. Only an empty or
    // overlong key refuses the whole report.
    const std::vector<Case> cases = {
        {"a Wayland window", {"{uuid-1}", "plan.dxf - LibreCAD", "4242", "librecad", "0"}, true, 4242, 0, 19},
        {"an X11 window", {"{uuid-2}", "AutoCAD", "17", "acad", "4194305"}, true, 17, 4194305, 7},
        {"a pid with a sign", {"k", "t", "-5", "c", "0"}, true, 0, 0, 1},
        {"a pid with spaces", {"k", "t", " 12", "c", "0"}, true, 0, 0, 1},
        {"a pid past 32 bits", {"k", "t", "4294967296", "c", "0"}, true, 0, 0, 1},
        {"a pid of letters", {"k", "t", "12abc", "c", "0"}, true, 0, 0, 1},
        {"the largest pid", {"k", "t", "4294967295", "c", "0"}, true, 4294967295u, 0, 1},
        {"an X id not decimal", {"k", "t", "1", "c", "0x400001"}, true, 1, 0, 1},
        {"an overlong title, cut before the character that does not fit",
         {"k", longTitle, "1", "c", "0"},
         true,
         1,
         0,
         kMaxReportedTitle - 1},
        {"no key", {"", "t", "1", "c", "0"}, false, 0, 0, 0},
        {"an overlong key", {std::string(kMaxReportedKey + 1, 'k'), "t", "1", "c", "0"}, false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<SourceWindow> w = WindowOfReport(c.report);
        ASSERT_EQ(w.has_value(), c.kept);
        if (!w)
            continue;
        // Key is expected to be 0 for every kept report, whatever its key text.
        EXPECT_EQ(w->Key, 0u);
        EXPECT_EQ(w->Pid, c.pid);
        EXPECT_EQ(w->X11Id, c.x11Id);
        // X11 is expected to be set exactly when a nonzero X id was read.
        EXPECT_EQ(w->X11, c.x11Id != 0);
        EXPECT_EQ(w->Title.size(), c.titleBytes);
        EXPECT_EQ(w->Title, c.report.Title.substr(0, c.titleBytes));
    }
    // An overlong app id is cut to kMaxReportedAppId rather than refused.
    const std::optional<SourceWindow> w =
        WindowOfReport({"k", "t", "1", std::string(kMaxReportedAppId + 10, 'c'), "0"});
    ASSERT_TRUE(w);
    EXPECT_EQ(w->AppId.size(), kMaxReportedAppId);
}

TEST(KWinScript, IsMadeOnlyForAUniqueBusName) {
    const std::optional<std::string> script = KWinFrontScript(":1.42");
    ASSERT_TRUE(script);
    EXPECT_NE(script->find("\":1.42\""), std::string::npos);
    EXPECT_NE(script->find(kKWinFrontPath), std::string::npos);
    EXPECT_NE(script->find(kKWinFrontInterface), std::string::npos);
    EXPECT_EQ(script->find('@'), std::string::npos);
    // Each refused name differs from a unique one: it is empty, a colon alone, a well-known name,
    // one with a quote that would close the quoted string the name sits in, one with a space, or
    // one without the leading colon.
    for (const char *name : {"", ":", "org.kde.KWin", ":1.42\"); callDBus(\"x", ":1.4 2", "1.42"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(KWinFrontScript(name));
    }
}

} // namespace
} // namespace wd
