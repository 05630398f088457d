/*
 * Builds the plain lines of a large store: a path line, then per user one totals line and one line
 * per day before today, all with the same twenty spans, then an end line. It enciphers them with a
 * fixed salt, so the bytes come out the same on every run.
 */
#include "support/large_store_fixture.h"

#include "platform/settings/string_list.h"
#include "platform/text/format.h"
#include "shared/line_cipher.h"

namespace wd {

std::string LargeStoreText(const LargeStoreShape &shape) {
    const std::string &p = shape.linePrefix;
    StringList lines;
    lines.Add(p + "00=" + shape.docPath);
    lines.Add(p + "01?OrigName=" + shape.docPath);
    std::string spans;
    // For example, s = 0 gives "(.3000-.3100)|" and s = 19 gives "(.7750-.7850)|".
    for (int s = 0; s < 20; ++s)
        spans += "(." + std::to_string(3000 + s * 250) + "-." + std::to_string(3100 + s * 250) + ")|";
    for (int u = 0; u < shape.users; ++u) {
        const std::string user =
            u == 0 && !shape.firstUser.empty() ? shape.firstUser : "User " + std::to_string(u);
        lines.Add(p + "02?" + user + "=" + std::to_string(shape.edit) + "|" + std::to_string(shape.elapsed) +
                  "***");
        for (int d = shape.days; d >= 1; --d)
            lines.Add(p + "03?" + user + DaySerialText(shape.today - d) + "=" + spans);
    }
    lines.Add(p + "99");
    FixedSaltSource salts({1234567});
    EncipherLines(lines, shape.privacyCode, salts);
    return lines.Text();
}

} // namespace wd
