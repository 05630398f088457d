// File-name masks and the sorting comparator.
#include "platform/text/text.h"

#include <gtest/gtest.h>

namespace wd {
namespace {

// Masks ignore case. ';' joins several masks, with the space after it skipped, and '?' stands for
// exactly one character. "*.*" matches a name with no dot, and an empty mask matches nothing.
// Control characters and bytes above ASCII match like any others.
TEST(Mask, MatchesMask) {
    struct Case {
        const char *name, *mask;
        bool match;
    };
    const Case cases[] = {
        {"plan.dwg", "*.dwg", true},
        {"PLAN.DWG", "*.dwg", true},
        {"plan.dwgx", "*.dwg", false},
        {"ntldr", "*.*", true},
        {"ntldr", "*", true},
        {"a.b.c", "*.c", true},
        {"plan.dwg", "p?an.*", true},
        {"pan.dwg", "p?an.*", false},
        {"x.dxf", "*.dwg; *.dxf", true},
        {"x.dxf", "", false},
        {"", "*", true},
        {"aaaa", "*a*a*a*a*a", false},
        {"a|b\r\n.dwg", "*.dwg", true},
        {"\xe9t\xe9.dwg", "\xe9*.DWG", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

TEST(Mask, CompareTextThenBytes) {
    EXPECT_LT(CompareTextThenBytes("ann", "Bob"), 0);
    EXPECT_LT(CompareTextThenBytes("ANN", "ann"), 0); // equal but for case: by bytes
    EXPECT_GT(CompareTextThenBytes("ann", "ANN"), 0);
    EXPECT_EQ(CompareTextThenBytes("ann", "ann"), 0);
    // Digits and '.' compare by byte value: '.' sorts below '0', so ".250" comes before "1.000",
    // and "1.000" comes before "100".
    EXPECT_LT(CompareTextThenBytes(".250", "1.000"), 0);
    EXPECT_LT(CompareTextThenBytes("1.000", "100"), 0);
}

} // namespace
} // namespace wd
