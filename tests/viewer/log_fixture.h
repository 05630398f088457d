// Task and activity logs written as the timer writes them (enciphered, fixed salts), in a common
// folder of a test context.
#pragma once

#include "platform/text/format.h"
#include "shared/line_cipher.h"
#include "shared/record_file.h"
#include "shared/records.h"
#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "support/test_support.h"
#include "viewer/main/core/viewer_context.h"

#include <string>
#include <vector>

namespace wd::test {

inline constexpr const char *kLogCode = "Lg42-test";

struct LogFixture {
    LogFixture() {
        ctx.SetupCommonFileLocation = dir.Path();
        ctx.common.settings.PrivacyCode = kLogCode;
        ctx.common.settings.LinePrefix = std::string(kLogCode) + "WD4_";
    }
    // Enciphered lines (of our code, or another installation's when code is given).
    std::string Stored(const std::vector<std::string> &plain, const std::string &code = kLogCode) {
        std::string text;
        for (const auto &line : plain)
            text += EncipherNewLine(line, code, salts, LineBreaks::Lf) + "\r\n";
        return text;
    }
    FakeClock clock;
    FakePrompter prompter;
    ViewerContext ctx{clock, prompter};
    TempDir dir;
    FixedSaltSource salts{{12345, 987654321, 5555, 424242}};
};

inline DateTime At(int y, int m, int d, int h, int min) {
    return EncodeDate(y, m, d) + EncodeTime(h, min, 0, 0);
}
inline double Hours(int h, int m) {
    return EncodeTime(h, m, 0, 0);
}

} // namespace wd::test
