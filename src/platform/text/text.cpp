/*
 * Byte-string helpers built on ASCII-only case folding. Comparison, search, prefix and suffix
 * tests and wildcard masks fold only A to Z, so any other byte, including each byte of a UTF-8
 * character, matches only itself. Trimming, splitting, joining and replacing return new strings.
 * Integer parsing trims, takes an optional sign and a 0x or $ hexadecimal prefix, and fails rather
 * than overflows; PercentUnescape reverses PercentEscape byte for byte.
 */
#include "platform/text/text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace wd {

namespace {

char FoldLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char FoldUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
// These six ASCII white-space bytes are all Trim strips, so a UTF-8 non-breaking space stays.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

} // namespace

void LowerCaseInto(std::string_view s, std::string &out) {
    out.assign(s);
    for (char &c : out)
        c = FoldLower(c);
}

std::string LowerCase(std::string_view s) {
    std::string r;
    LowerCaseInto(s, r);
    return r;
}

std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (char &c : r)
        c = FoldUpper(c);
    return r;
}

int CompareText(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    // Most lines compared share a long prefix: skip it eight bytes at a time.
    for (uint64_t x = 0, y = 0; i + 8 <= n; i += 8) {
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        // A differing block stops the skip at its first byte, and the byte loop below finds the
        // difference inside it, which may be one of case only.
        if (x != y)
            break;
    }
    for (; i < n; ++i) {
        if (a[i] == b[i])
            continue;
        // Folded bytes compare unsigned, so a byte such as 0xC3 sorts after every ASCII letter;
        // "apple" against "Apricot" matches 'a' with 'A' and 'p' with 'p', then 'p' < 'r' gives
        // -1.
        auto ca = static_cast<unsigned char>(FoldLower(a[i]));
        auto cb = static_cast<unsigned char>(FoldLower(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // When one text is a folded prefix of the other, the shorter sorts first: "ab" < "ABC".
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareText(a, b) == 0;
}

size_t FindText(std::string_view hay, std::string_view needle, size_t from) {
    // from may equal hay.size(): an empty needle is then found at the end, and any other needle is
    // not.
    if (from > hay.size())
        return std::string_view::npos;
    if (needle.empty())
        return from;
    for (size_t i = from; i + needle.size() <= hay.size(); ++i) {
        size_t j = 0;
        while (j < needle.size() && FoldLower(hay[i + j]) == FoldLower(needle[j]))
            ++j;
        if (j == needle.size())
            return i;
    }
    return std::string_view::npos;
}

bool StartsWithText(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

bool EndsWithText(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && SameText(s.substr(s.size() - suffix.size()), suffix);
}

bool ContainsText(std::string_view hay, std::string_view needle) {
    // Without the empty test, FindText would report an empty needle at position 0.
    return !needle.empty() && FindText(hay, needle) != std::string_view::npos;
}

std::string_view Utf8Prefix(std::string_view s, size_t max) {
    if (s.size() <= max)
        return s;
    // With max 3 on the bytes a b C3 A9, s[3] is the continuation A9, so n steps back to 2 where
    // C3 begins, and the result is "ab".
    size_t n = max;
    // Step back over continuation bytes to the start of the character that does not fit.
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return s.substr(0, n);
}

bool IsDigits(std::string_view s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return std::string(s.substr(b, e - b));
}

// Text "a", CR LF, LF, "b" gives the lines "a", "" and "b": CR LF ends one line, a lone CR or LF
// ends one each, and an empty text gives no lines.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            ++i;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

// Every separator opens a field: "a,,b" gives three fields, "a," gives "a" and "", and an empty
// text gives one empty field.
std::vector<std::string> SplitFields(std::string_view text, char sep) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t p = text.find(sep, start);
        if (p == std::string_view::npos) {
            fields.emplace_back(text.substr(start));
            return fields;
        }
        fields.emplace_back(text.substr(start, p - start));
        start = p + 1;
    }
}

std::string JoinLines(const std::vector<std::string> &lines, std::string_view sep) {
    std::string r;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i)
            r += sep;
        r += lines[i];
    }
    return r;
}

std::string ReplaceAll(std::string_view searched, std::string_view replacement, std::string text) {
    // Equal texts would change nothing, and an empty searched text would be found at every
    // position.
    if (searched == replacement || searched.empty())
        return text;
    // A replacement holding the searched text would never end; replace once left to right then.
    if (replacement.find(searched) != std::string_view::npos) {
        std::string r;
        size_t start = 0;
        // Searching resumes after each match in the text as given, so an inserted replacement is
        // never searched: "a" to "aa" turns "aba" into "aabaa".
        for (size_t p; (p = text.find(searched, start)) != std::string::npos; start = p + searched.size())
            r.append(text, start, p - start).append(replacement);
        r.append(text, start, std::string::npos);
        return r;
    }
    // Each search restarts at 0, so text the replacement forms with its neighbours is replaced
    // again: "ab" to "a" turns "abb" into "ab" and then into "a".
    for (size_t p; (p = text.find(searched)) != std::string::npos;)
        text.replace(p, searched.size(), replacement);
    return text;
}

std::string ReverseString(std::string_view s) {
    return std::string(s.rbegin(), s.rend());
}

bool TryStrToInt(std::string_view s, long long &out) {
    // Blanks around the number are allowed; a blank between the sign and the digits fails, as in
    // "- 5".
    std::string t = Trim(s);
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    int base = 10;
    // The prefix needs a character after the 0: "0x" alone fails at the empty-digits test, and a
    // lone "0" reads as decimal.
    if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        base = 16;
        i += 2;
    } else if (i < t.size() && t[i] == '$') {
        base = 16;
        ++i;
    }
    if (i >= t.size())
        return false;
    unsigned long long v = 0;
    // 2^63 is one more than the largest long long and the magnitude of the smallest, so the digits
    // may reach it before the sign decides.
    const unsigned long long limit =
        static_cast<unsigned long long>(std::numeric_limits<long long>::max()) + 1;
    for (; i < t.size(); ++i) {
        char c = t[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        // Rejects a digit when v * base + d would exceed limit, tested by division so the unsigned
        // product never wraps.
        if (v > (limit - static_cast<unsigned long long>(d)) / static_cast<unsigned long long>(base))
            return false;
        v = v * static_cast<unsigned long long>(base) + static_cast<unsigned long long>(d);
    }
    // Only a negative number may reach limit: "-9223372036854775808" parses, while the same digits
    // without the sign fail.
    if (!negative && v == limit)
        return false;
    out = negative ? static_cast<long long>(0 - v) : static_cast<long long>(v);
    return true;
}

bool TryStrToInt32(std::string_view s, int32_t &out) {
    long long v = 0;
    if (!TryStrToInt(s, v) || v < INT32_MIN || v > INT32_MAX)
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

long long StrToIntDef(std::string_view s, long long def) {
    long long v;
    return TryStrToInt(s, v) ? v : def;
}

int CompareTextThenBytes(std::string_view a, std::string_view b) {
    const int c = CompareText(a, b);
    // Case-only ties fall back to raw bytes, so "ABC" sorts before "abc" because 'A' (65) < 'a'
    // (97).
    return c != 0 ? c : a.compare(b);
}

int CompareSortKeys(const SortKey &a, const SortKey &b) {
    if (a.number != b.number)
        return a.number < b.number ? -1 : 1;
    return CompareTextThenBytes(a.text, b.text);
}

namespace {

// Iterative wildcard match with one back-tracking point (linear in practice, never recursive).
bool MatchOneMask(std::string_view name, std::string_view mask) {
    // starM is the last '*' seen in the mask (npos before any), and starN is the name position
    // where that star's absorbed run currently ends.
    size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || FoldLower(mask[m]) == FoldLower(name[n]))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starM = m++;
            starN = n;
        } else if (starM != std::string_view::npos) {
            // The last star absorbs one more name byte and the mask resumes just after it. For a*c
            // on abbc, the star first takes nothing, c fails against b twice, and the star grows
            // to bb before c matches.
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "ab*" matches "ab".
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

} // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
    // Each piece is trimmed, and empty pieces, as from "*.txt;", match nothing.
    for (const std::string &one : SplitFields(mask, ';')) {
        const std::string m = Trim(one);
        // "*.*" is tested as text because the matcher would require a dot in the name.
        if (m == "*.*" || (!m.empty() && MatchOneMask(name, m)))
            return true;
    }
    return false;
}

std::string PercentEscape(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        // Bytes 0x00 to 0x20 (space included), 0x7F and '%' are escaped; '%' is escaped so a
        // literal percent sign is never read back as an escape. Bytes from 0x80 up pass through,
        // keeping UTF-8 whole, and a tab becomes "%09".
        if (c <= ' ' || c == '%' || c == 0x7f) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::optional<std::string> PercentUnescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // An escape needs two more characters: "%4" at the end fails the whole text, as does
        // "%G0".
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = HexDigitValue(text[i + 1]), low = HexDigitValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // Hex digits of either case work: "%3a" and "%3A" both give ':'.
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace wd
