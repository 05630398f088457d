// The additive line cipher of the stored time lines: each line is enciphered with a fresh
// ten-digit salt, followed by the salt enciphered with the privacy code.
#pragma once

#include "platform/settings/string_list.h"

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace wd {

// Where the salts come from: numbers 0 <= R < 0x7FFFFFFF, one per line.
class SaltSource {
public:
    virtual ~SaltSource() = default;
    virtual uint32_t NextSalt() = 0;
};

// The program's generator, seeded once from the clock and the system's entropy.
class RandomSaltSource final : public SaltSource {
public:
    RandomSaltSource();
    uint32_t NextSalt() override;

private:
    std::mt19937 gen_;
};

// Test source: hands out the given values in turn, starting over at the end.
class FixedSaltSource final : public SaltSource {
public:
    explicit FixedSaltSource(std::vector<uint32_t> values) : values_(std::move(values)) {}
    uint32_t NextSalt() override;

private:
    std::vector<uint32_t> values_;
    size_t next_ = 0;
};

// R written with leading zeros to exactly ten digits.
std::string SaltText(uint32_t salt);

// One line: text enciphered with salt (ten digits) as key, then the salt enciphered with key.
std::string EncipherLine(std::string_view line, std::string_view salt, std::string_view key);
// The last ten bytes are the salt part, the rest the body; a shorter line is all salt part.
std::string DecipherLine(std::string_view stored, std::string_view key);

// Turns sorting off and enciphers every line in place, a new salt per line. A stored line never
// holds CR, LF or NUL where another salt can avoid it, so it survives being saved as text.
void EncipherLines(StringList &list, std::string_view key, SaltSource &salts);
// Deciphers every line in place; with sort the list is sorted afterwards.
void DecipherLines(StringList &list, std::string_view key, bool sort);

// The bytes at which a file's readers end a line. Every reader ends lines at LF (a CR before it
// belongs to the end). CrLfNul: no reader may see CR or NUL either (time stores; the default).
// CrLf: readers that split at CR too (StringList). Lf: readers that split at LF only (StoredLines).
enum class LineBreaks { CrLfNul, CrLf, Lf };

// True when the stored line comes back whole from a reader that ends lines at breaks.
bool LineSurvives(std::string_view stored, LineBreaks breaks);

// One line enciphered with a new salt, guarded as by EncipherLines. When every salt leaves a CR,
// LF or NUL, the salt is chosen for what the file's readers accept (breaks); LineSurvives tells
// whether even that was possible.
std::string EncipherNewLine(std::string_view line, std::string_view key, SaltSource &salts,
                            LineBreaks breaks = LineBreaks::CrLfNul);
// One stored line of this key: its plain text when the salt part deciphers to ten digits, nullopt
// for a line of another key, a damaged or a short one.
std::optional<std::string> DecipherOwnLine(std::string_view stored, std::string_view key);
// DecipherOwnLine into plain, whose buffer is reused; false (plain left unspecified) where that
// gives nullopt.
bool DecipherOwnLineInto(std::string_view stored, std::string_view key, std::string &plain);

} // namespace wd
