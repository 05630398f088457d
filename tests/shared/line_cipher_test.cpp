// The line cipher: known stored bytes, key stream period and the text-safe salt choice.
#include "shared/line_cipher.h"

#include <gtest/gtest.h>

#include <random>

namespace wd {
namespace {

std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

TEST(LineCipher, KnownBytesWithFourCharacterKey) {
    // Salt 0123456789 keys the body with 0,'0','1','2','3'; key ABCD keys the salt with 0,A,B,0,A,B...
    std::string stored = EncipherLine("hello", SaltText(123456789), "ABCD");
    EXPECT_EQ(stored, Bytes({0x68, 0x95, 0x9D, 0x9E, 0xA2}) + "0rt3uw6xz9");
    EXPECT_EQ(DecipherLine(stored, "ABCD"), "hello");
}

TEST(LineCipher, KnownBytesWithThreeCharacterKey) {
    // Key Pq7 keys the salt with 0,'P',0,'P',...: its third character is never used.
    std::string stored = EncipherLine("Ann", SaltText(123456789), "Pq7");
    EXPECT_EQ(stored,
              Bytes({0x41, 0x9E, 0x9F}) + Bytes({'0', 0x81, '2', 0x83, '4', 0x85, '6', 0x87, '8', 0x89}));
    EXPECT_EQ(DecipherLine(stored, "Pq7"), "Ann");
}

TEST(LineCipher, SaltKeyRepeatsWithPeriodNineAndWraps) {
    std::string line(11, '\x01');
    line[1] = '\xFF';
    std::string stored = EncipherLine(line, "0123456789", "");
    EXPECT_EQ(stored.substr(0, 11),
              Bytes({0x01, 0x2F, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x01, 0x31}));
}

TEST(LineCipher, ShortKeysLeaveTheSaltPlain) {
    for (std::string key : {"", "X", "XY"}) {
        EXPECT_EQ(EncipherLine("", "0000000042", key), "0000000042") << key;
        EXPECT_EQ(EncipherLine("A", "0000000042", key), "A0000000042") << key;
    }
}

TEST(LineCipher, ShortStoredLineIsAllSalt) {
    EXPECT_EQ(DecipherLine("12345", "key"), "");
}

TEST(LineCipher, ListRoundTrips) {
    FixedSaltSource salts({7, 1999999999, 42});
    StringList list;
    EncipherLines(list, "Secret", salts);
    EXPECT_EQ(list.Count(), 0);

    list.Add("");
    EncipherLines(list, "Secret", salts);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0].size(), 10u);
    DecipherLines(list, "Secret", false);
    EXPECT_EQ(list[0], "");
}

TEST(LineCipher, NewSaltsEachTimeAndSortOnDemand) {
    RandomSaltSource salts;
    StringList a;
    for (auto s : {"zeta", "Alpha", "mid"})
        a.Add(s);
    StringList b = a;
    EncipherLines(a, "Secret", salts);
    EncipherLines(b, "Secret", salts);
    EXPECT_NE(a.Lines(), b.Lines());
    StringList sortedCopy = a;
    DecipherLines(a, "Secret", false);
    EXPECT_EQ(a.Lines(), (std::vector<std::string>{"zeta", "Alpha", "mid"}));
    DecipherLines(sortedCopy, "Secret", true);
    EXPECT_EQ(sortedCopy.Lines(), (std::vector<std::string>{"Alpha", "mid", "zeta"}));
}

// Byte 1 of the body is keyed by the first salt digit: 0xDD + '0' wraps to CR.
TEST(LineCipher, DrawsAnotherSaltWhenALineWouldBreak) {
    std::string line = "a\xDDz";
    FixedSaltSource salts({0, 1123456789});
    StringList list;
    list.Add(line);
    EncipherLines(list, "", salts);
    EXPECT_EQ(list[0], EncipherLine(line, "1123456789", ""));
}

TEST(LineCipher, ChoosesDigitsWhenEveryDrawBreaks) {
    // Key byte 9 (0xC7) turns salt digit 9 = '9' into NUL; body byte 0xDD plus digit '0' gives CR.
    std::string key = "abcdefgh\xC7"
                      "jXY";
    std::string line = "a\xDDz";
    FixedSaltSource salts({9}); // always 0000000009
    StringList list;
    list.Add(line);
    EncipherLines(list, key, salts);
    std::string stored = list[0];
    EXPECT_EQ(stored, EncipherLine(line, "1000000000", key));
    EXPECT_EQ(stored.find_first_of(std::string("\r\n\0", 3)), std::string::npos);
    StringList reloaded;
    reloaded.SetText(list.Text());
    ASSERT_EQ(reloaded.Count(), 1);
    DecipherLines(reloaded, key, false);
    EXPECT_EQ(reloaded[0], line);
}

TEST(LineCipher, Utf8LinesSurviveTextRoundTrips) {
    std::mt19937 gen(5);
    RandomSaltSource salts;
    const std::vector<std::string> samples = {"Zoë Müller — Übersicht.dwg", "Ярослав Ёлкин", "Ωμέγα/σχέδιο",
                                              "ÇÑÝÞßàáâãäåæ ×ØÙÚÛÜ", "עברית"};
    for (const std::string &key : {std::string("Priv"), std::string("Ü€ßkey12")}) {
        StringList list;
        for (int i = 0; i < 2000; ++i)
            list.Add(key + "WD4_" + samples[i % samples.size()] + std::to_string(gen()));
        StringList plain = list;
        EncipherLines(list, key, salts);
        StringList reloaded;
        reloaded.SetText(list.Text());
        ASSERT_EQ(reloaded.Count(), list.Count());
        DecipherLines(reloaded, key, false);
        EXPECT_EQ(reloaded.Lines(), plain.Lines());
    }
}

// The reader's own-line decipher (one reused buffer, the salt's key stream walked without a
// division per byte) gives what the general decipher gives, for every line kind and key length,
// and refuses exactly the lines whose salt part does not decipher to ten digits.
TEST(LineCipher, OwnLineDecipherMatchesTheGeneralOne) {
    const std::vector<std::string> bodies = {
        "",
        "P",
        "QX7WD4_00=/home/ann/Plan A.dwg",
        "QX7WD4_01?OrigName=/home/ann/Plan A.dwg",
        "QX7WD4_02?Ann=3600|7200***",
        "QX7WD4_03?Ann46000=(.3750-.4000)|(.5000-.5500)|",
        "QX7WD4_98?Bob=120|240",
        "QX7WD4_99",
        "QX7WD4_03?Ann46000", // a day line without its key
        std::string("\0\x01\xFF\x7F\r\n mixed bytes \xE9\xC3\xA9", 22),
        std::string(40, '\xFF'),
    };
    const std::vector<std::string> keys = {
        "", "X", "XY", "Pq7", "ABCD", "Secret42", "a much longer key 0123456789"};
    std::mt19937 gen(11);
    std::string plain = "a buffer with an earlier, longer line's bytes in it";
    for (const std::string &key : keys) {
        for (const std::string &body : bodies) {
            const std::string stored = EncipherLine(body, SaltText(gen()), key);
            ASSERT_TRUE(DecipherOwnLineInto(stored, key, plain)) << key << " " << body;
            EXPECT_EQ(plain, body);
            EXPECT_EQ(plain, DecipherLine(stored, key));
            EXPECT_EQ(DecipherOwnLine(stored, key), body);
            // A salt byte off its digit: no line of this key.
            for (size_t k = 0; k < 10; ++k) {
                std::string damaged = stored;
                damaged[stored.size() - 10 + k] = static_cast<char>(damaged[stored.size() - 10 + k] + 10);
                EXPECT_FALSE(DecipherOwnLineInto(damaged, key, plain)) << key << " " << body << " " << k;
            }
            // Read with another key: refused, or the general decipher's text.
            for (const std::string &other : keys) {
                if (DecipherOwnLineInto(stored, other, plain)) {
                    EXPECT_EQ(plain, DecipherLine(stored, other)) << key << " " << other << " " << body;
                }
            }
        }
        // Shorter than a salt part: refused.
        for (size_t n = 0; n < 10; ++n)
            EXPECT_FALSE(DecipherOwnLineInto(std::string(n, '5'), key, plain)) << n;
    }
}

} // namespace
} // namespace wd
