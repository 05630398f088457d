// Byte-string helpers: ASCII case folding and comparison, trimming, splitting.
// Text is UTF-8 held as bytes; "ignoring case" always means ASCII folding.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wd {

std::string LowerCase(std::string_view s);
// LowerCase into out, whose buffer is reused.
void LowerCaseInto(std::string_view s, std::string &out);
std::string UpperCase(std::string_view s);
// <0, 0, >0 as the bytes compare after ASCII folding.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
// CompareText, and texts equal but for case ordered by their bytes (a total order for sorting).
int CompareTextThenBytes(std::string_view a, std::string_view b);
// What a row sorts by, taken once per row: a number, then a text (CompareTextThenBytes).
struct SortKey {
    int64_t number = 0;
    std::string text;
};
int CompareSortKeys(const SortKey &a, const SortKey &b);
// File-name mask match ignoring ASCII case: '*' any run, '?' one character; masks separated by
// ';' match when one does; "*.*" matches every name, also names without a dot.
bool MatchesMask(std::string_view name, std::string_view mask);
// Position of needle in hay ignoring ASCII case, or npos.
size_t FindText(std::string_view hay, std::string_view needle, size_t from = 0);
bool StartsWithText(std::string_view s, std::string_view prefix);
bool EndsWithText(std::string_view s, std::string_view suffix);
// The needle occurs in the text, ignoring ASCII case; an empty needle never does.
bool ContainsText(std::string_view hay, std::string_view needle);
// Only the digits 0 to 9, at least one.
bool IsDigits(std::string_view s);
std::string Trim(std::string_view s);
// The first bytes of s, at most max, not cutting a UTF-8 character.
std::string_view Utf8Prefix(std::string_view s, size_t max);
// Splits at CR LF, LF or CR; a final line terminator gives no empty last line.
std::vector<std::string> SplitLines(std::string_view text);
std::vector<std::string> SplitFields(std::string_view text, char sep);
std::string JoinLines(const std::vector<std::string> &lines, std::string_view sep = "\r\n");
// Replaces the first occurrence again and again, each search from the start, until none is left.
std::string ReplaceAll(std::string_view searched, std::string_view replacement, std::string text);
std::string ReverseString(std::string_view s);
// Value of a hexadecimal digit (either case), -1 for any other character.
int HexDigitValue(char c);
// Bytes up to blank, '%' and DEL as %XX, so the text fits in a tab-separated field of one line;
// PercentUnescape gives it back (nullopt for a broken escape).
std::string PercentEscape(std::string_view text);
std::optional<std::string> PercentUnescape(std::string_view text);
// Decimal integer (a "0x" prefix reads as hexadecimal); nullopt-like false on failure.
bool TryStrToInt(std::string_view s, long long &out);
// As TryStrToInt, and false for a value outside the signed 32-bit range.
bool TryStrToInt32(std::string_view s, int32_t &out);
long long StrToIntDef(std::string_view s, long long def);

} // namespace wd
