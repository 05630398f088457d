// The view-state text format: odd names survive, malformed text is refused whole.
#include "viewer/main/core/view_state.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace wd {
namespace {

// Traced: '|', '%', CR, LF, NUL and 0x7F become %XX in upper-case hex, as do bytes that form no
// valid UTF-8 sequence (a Latin-1 byte, a cut sequence, an encoded surrogate), while valid two-
// and four-byte UTF-8 stays as it is; each encoding must decode back to the raw field.
TEST(ViewStateFormat, FieldEncoding) {
    struct Case {
        std::string raw, encoded;
    };
    const Case cases[] = {
        {"/p/a.dwg", "/p/a.dwg"},
        {"a|b", "a%7Cb"},
        {"100%", "100%25"},
        {"line\r\nbreak", "line%0D%0Abreak"},
        {std::string("nul\0x", 5), "nul%00x"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},           // UTF-8 stays readable
        {"lat\xE9n", "lat%E9n"},                  // Latin-1 byte is no UTF-8
        {"\xC3", "%C3"},                          // cut sequence
        {"\xED\xA0\x80", "%ED%A0%80"},            // surrogate
        {"\xF0\x9F\x93\x90", "\xF0\x9F\x93\x90"}, // four bytes
        {"\x7F", "%7F"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EncodeViewField(c.raw), c.encoded) << c.encoded;
        std::string back;
        ASSERT_TRUE(DecodeViewField(c.encoded, back)) << c.encoded;
        EXPECT_EQ(back, c.raw) << c.encoded;
    }
    std::string out;
    // A '%' must be followed by two hex digits; a lone '%', one digit or a non-hex digit is
    // refused.
    for (const char *bad : {"%", "%4", "%4G", "ab%zz"})
        EXPECT_FALSE(DecodeViewField(bad, out)) << bad;
}

// Names with non-UTF-8 bytes, bars, CR, LF, a percent sign and an empty path, and a view name
// holding a bar and a newline, so each escape is needed in a round trip.
ViewStates OddStates() {
    ViewStates v;
    v["ListView"].checked = {"/srv/\xE9t\xE9/a.dwg", "/srv/a|b.dwg",  "/srv/cr\r.dwg",
                             "/srv/lf\n.dwg",        "/srv/100%.dwg", ""};
    v["ListView"].selected = "/srv/a|b.dwg";
    v["TreeView"].expanded = {"/", "/srv", "/srv/\xE9t\xE9"};
    v["TreeView"].checked = {"/srv/view|state\r\n"};
    v["TreeView"].selected = "/srv/\xE9t\xE9";
    v["odd|name\n"].checked = {"x"};
    return v;
}

TEST(ViewStateFormat, RoundTripOddNames) {
    const ViewStates v = OddStates();
    const std::string text = WriteViewStates(v);
    // One line per item: no raw CR, LF or bar inside a field.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 8 + 6 + 2);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    ViewStates back;
    ASSERT_TRUE(ReadViewStates(text, back));
    EXPECT_EQ(back, v);
    // Written on another system with CR LF line ends.
    std::string crlf;
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    ASSERT_TRUE(ReadViewStates(crlf, back));
    EXPECT_EQ(back, v);
}

TEST(ViewStateFormat, MalformedTextIsRefusedWhole) {
    const std::string head = std::string(kViewStateHeader) + "\n";
    struct Case {
        std::string text;
        bool ok;
        size_t views;
    };
    const Case cases[] = {
        {"", false, 0},
        {"Wendrake view state|2\nview|A\n", false, 0},
        {head, true, 0},
        {head + "checked|/a\n", false, 0},           // item before any view
        {head + "view|A\nchecked|/a%2\n", false, 0}, // cut escape
        {head + "view|A\nno bar here\n", false, 0},
        {head + "view|A\nlater|x\nchecked|/a\n", true, 1}, // unknown kind skipped
        {head + "view|A\n\nview|B\n", true, 2},
    };
    for (const Case &c : cases) {
        ViewStates out;
        // The stale entry checks that the read replaces out: a refused text expects no views at
        // all, and a good text counts only its own views.
        out["stale"] = {};
        EXPECT_EQ(ReadViewStates(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out.size(), c.views) << c.text;
    }
}

TEST(ViewStateFormat, FilesRoundTripAndMissingFile) {
    test::TempDir dir;
    const std::string path = dir.File("marks.ckl");
    ViewStates back;
    // A missing file loads as false.
    EXPECT_FALSE(LoadViewStates(path, back));
    ASSERT_TRUE(SaveViewStates(path, OddStates()));
    ASSERT_TRUE(LoadViewStates(path, back));
    EXPECT_EQ(back, OddStates());
}

} // namespace
} // namespace wd
