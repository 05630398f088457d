/*
 * Checks the text helpers and StringList. The helpers cover ReplaceAll, which repeats until
 * nothing matches; comparison and search that fold only ASCII case; line and field splitting; and
 * integer parsing with hex prefixes and overflow checks. StringList can be kept sorted ignoring
 * case and then refuses duplicates. It looks up name=value lines and loads and saves files with CR
 * LF endings.
 */
#include "platform/settings/string_list.h"
#include "platform/text/text.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>

namespace wd {
namespace {

TEST(ReplaceAll, ReplacesUntilNoneIsLeft) {
    EXPECT_EQ(ReplaceAll("1.0000", ".9999", "40179|.5000|1.0000|.2500|1.0000"),
              "40179|.5000|.9999|.2500|.9999");
    EXPECT_EQ(ReplaceAll("ab", "ab", "xxabxx"), "xxabxx");
    // Every pass searches from the start: an occurrence made by a replacement is replaced too.
    EXPECT_EQ(ReplaceAll("ab", "a", "aabbb"), "aa");
    EXPECT_EQ(ReplaceAll("x", "y", ""), "");
    // A replacement that holds the searched text is applied once per occurrence instead of forever.
    EXPECT_EQ(ReplaceAll("a", "aa", "bab"), "baab");
}

// CompareText skips equal bytes eight at a time; it answers as a byte-by-byte fold does wherever
// the first difference lies (inside or past a block of eight, in case only, beyond ASCII).
TEST(Text, CompareTextAnswersAsTheByteFold) {
    // This reference comparison folds only A to Z, compares unsigned bytes, and lets the shorter
    // string sort first when it is a prefix of the other.
    auto byteFold = [](std::string_view a, std::string_view b) {
        auto fold = [](char c) {
            return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        };
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            if (fold(a[i]) != fold(b[i]))
                return fold(a[i]) < fold(b[i]) ? -1 : 1;
        return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
    };
    // The base mixes letters, digits, punctuation and two bytes above 0x7F, and spans several
    // eight-byte blocks. Each position gets each listed byte, is cut short there, or is
    // upper-cased from there on.
    const std::string base = "QX7WD4_03?Ann46000=(.3750-.4000)|\xC3\xA9";
    std::vector<std::pair<std::string, std::string>> pairs = {{"", ""}, {"", "a"}, {base, base}};
    for (size_t at = 0; at < base.size(); ++at) {
        for (char c : {'\0', '0', '9', 'A', 'a', 'Z', 'z', '\x7F', '\x80', '\xFF'}) {
            std::string other = base;
            other[at] = c;
            pairs.emplace_back(base, other);
            pairs.emplace_back(base.substr(0, at), other);
            std::string upper = base;
            for (size_t j = at; j < upper.size(); ++j)
                upper[j] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[j])));
            pairs.emplace_back(upper, other);
        }
    }
    for (const auto &[a, b] : pairs) {
        // Both argument orders are checked, so the sign of the result is tested, not only
        // equality.
        EXPECT_EQ(CompareText(a, b), byteFold(a, b)) << a << " | " << b;
        EXPECT_EQ(CompareText(b, a), byteFold(b, a)) << b << " | " << a;
    }
}

TEST(Text, CaseFoldingIsAscii) {
    EXPECT_EQ(CompareText("ABC", "abd"), -1);
    EXPECT_EQ(CompareText("abc", "ABC"), 0);
    EXPECT_EQ(CompareText("ab", "abc"), -1);
    EXPECT_TRUE(SameText("Ärger", "Ärger"));
    EXPECT_FALSE(SameText("Ä", "ä")); // bytes beyond ASCII compare as they are
    // Only A to Z are lowered; the bytes of a non-ASCII letter stay as they are.
    EXPECT_EQ(LowerCase("C:/Docs/ÄB.DWG"), "c:/docs/Äb.dwg");
    // The match ignores case and gives its byte offset, here 3.
    EXPECT_EQ(FindText("My Drawing.DWG - CAD", "drawing.dwg"), 3u);
    EXPECT_EQ(FindText("abc", "x"), std::string_view::npos);
    EXPECT_TRUE(EndsWithText("a.DWG", ".dwg"));
}

TEST(Text, SplitLinesAcceptsEveryEnding) {
    // CR LF, LF and a lone CR each end a line. A final ending adds no empty line, but a blank line
    // before it is kept.
    EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitLines("a\r\n"), (std::vector<std::string>{"a"}));
    EXPECT_EQ(SplitLines("a\r\n\r\n"), (std::vector<std::string>{"a", ""}));
    EXPECT_TRUE(SplitLines("").empty());
    // Empty fields are kept, trailing ones included.
    EXPECT_EQ(SplitFields("a|b||", '|'), (std::vector<std::string>{"a", "b", "", ""}));
}

TEST(Text, Integers) {
    struct Case {
        const char *text;
        bool ok;
        long long value;
    };
    // A "0x" or '$' prefix means hex and outer spaces are allowed. The range is that of long long:
    // 2^63-1 passes and one more fails.
    const Case cases[] = {{"42", true, 42},
                          {" -7 ", true, -7},
                          {"0x1F", true, 31},
                          {"$ff", true, 255},
                          {"12abc", false, 0},
                          {"", false, 0},
                          {"0x", false, 0},
                          {"9223372036854775807", true, 9223372036854775807LL},
                          {"9223372036854775808", false, 0}};
    for (const auto &c : cases) {
        long long v = 0;
        // The value is checked only when parsing succeeds.
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_EQ(StrToIntDef("x", 9), 9);
}

TEST(StringList, SortedIgnoresDuplicatesAnyCase) {
    // In a sorted list, Add returns the insertion index, or -1 for a line equal to one already
    // present ignoring case.
    StringList list(true);
    EXPECT_EQ(list.Add("Drafting"), 0);
    EXPECT_EQ(list.Add("checking"), 0);
    EXPECT_EQ(list.Add("DRAFTING"), -1);
    EXPECT_EQ(list.Add("Zoning"), 2);
    EXPECT_EQ(list.Add("_under"), 0); // folding is to lower case, so '_' sorts before letters
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"_under", "checking", "Drafting", "Zoning"}));
    EXPECT_EQ(list.IndexOf("drafting"), 2);
    EXPECT_EQ(list.IndexOf("missing"), -1);
    // Deleting "Drafting" at index 2 moves "Zoning" from 3 to 2.
    list.Delete(2);
    EXPECT_EQ(list.IndexOf("Zoning"), 2);
}

TEST(StringList, TurningSortOnKeepsDuplicatesAlreadyThere) {
    StringList list;
    // An unsorted list keeps duplicates. Value and IndexOfName find the first line whose part
    // before '=' matches ignoring case, here "A=1".
    list.SetText("b\nA=1\na=2\nB\n");
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Value("a"), "1");
    EXPECT_EQ(list.IndexOfName("A"), 1);
    // Turning sorting on keeps both "A=1" and "a=2" and both "b" and "B"; lines equal but for case
    // keep their earlier order. Only after that are new duplicates refused.
    list.SetSorted(true);
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"A=1", "a=2", "b", "B"}));
    EXPECT_EQ(list.Add("B"), -1);
}

// AddAll gives what Add of each line in turn gives: random lines of a few letters in any case,
// into lists that already hold lines (also duplicates kept by turning sorting on).
TEST(StringList, AddAllIsAddOfEachLineInTurn) {
    // A fixed seed gives every run the same words. Words are one to three of a, b and c in either
    // case, so duplicates are frequent.
    std::mt19937 draw(7);
    auto word = [&] {
        std::string w;
        for (unsigned n = 1 + draw() % 3; n > 0; --n)
            w += static_cast<char>((draw() % 2 ? 'a' : 'A') + draw() % 3);
        return w;
    };
    for (int round = 0; round < 300; ++round) {
        StringList one, all;
        for (int i = 0, n = static_cast<int>(draw() % 6); i < n; ++i) {
            const std::string w = word();
            one.Add(w);
            all.Add(w);
        }
        // Even rounds turn sorting on after the first lines are in, which keeps any duplicates
        // already there.
        if (round % 2 == 0) {
            one.SetSorted(true);
            all.SetSorted(true);
        }
        std::vector<std::string> lines;
        for (int i = 0, n = static_cast<int>(draw() % 12); i < n; ++i)
            lines.push_back(word());
        for (const std::string &line : lines)
            one.Add(line);
        all.AddAll(lines);
        ASSERT_EQ(all.Lines(), one.Lines()) << round;
    }
}

TEST(StringList, FileRoundTripWritesCrLf) {
    test::TempDir dir;
    // The input mixes LF and CR LF and has no final ending.
    test::WriteTextFile(dir.File("in.txt"), "one\ntwo\r\nthree");
    StringList list;
    ASSERT_TRUE(list.LoadFromFile(dir.File("in.txt")));
    EXPECT_EQ(list.Count(), 3);
    ASSERT_TRUE(list.SaveToFile(dir.File("out.txt")));
    EXPECT_EQ(test::ReadTextFile(dir.File("out.txt")), "one\r\ntwo\r\nthree\r\n");
    // A failed load leaves the list as it was, still three lines.
    EXPECT_FALSE(list.LoadFromFile(dir.File("missing.txt")));
    EXPECT_EQ(list.Count(), 3);
}

} // namespace
} // namespace wd
