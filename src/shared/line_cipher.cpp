#include "shared/line_cipher.h"

#include <chrono>
#include <cstdio>

namespace wd {

namespace {

constexpr uint32_t kSaltLimit = 0x7FFFFFFF;
constexpr size_t kSaltLength = 10;
// Salts drawn before the digits are chosen one by one.
constexpr int kSaltDraws = 8;

// Key stream byte i of key: 0 at every multiple of n - 1, else key[i mod (n - 1)] (1-based).
uint8_t KeyByte(std::string_view key, size_t i) {
    size_t n = key.size();
    if (n <= 2)
        return 0;
    size_t m = i % (n - 1);
    return m == 0 ? 0 : static_cast<uint8_t>(key[m - 1]);
}

void AddKey(std::string &text, std::string_view key, int sign) {
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>(static_cast<uint8_t>(text[i]) + sign * KeyByte(key, i));
}

// last: the stored line's last byte (a CR there would be taken for part of the line's end).
bool BreaksLine(uint8_t b, LineBreaks breaks, bool last) {
    switch (breaks) {
    case LineBreaks::CrLfNul:
        return b == 0 || b == '\n' || b == '\r';
    case LineBreaks::CrLf:
        return b == '\n' || b == '\r';
    case LineBreaks::Lf:
        return b == '\n' || (last && b == '\r');
    }
    return true;
}

// Stored bytes that would break the line when salt digit k is d. Digit k (0-based) keys the
// body bytes j with j mod 9 == k + 1; digits 8 and 9 key nothing of the body.
int BadBytesForDigit(std::string_view line, std::string_view key, size_t k, char d, LineBreaks breaks) {
    int bad = BreaksLine(static_cast<uint8_t>(d + KeyByte(key, k)), breaks, k + 1 == kSaltLength) ? 1 : 0;
    if (k < 8)
        for (size_t j = k + 1; j < line.size(); j += 9)
            bad += BreaksLine(static_cast<uint8_t>(line[j] + d), breaks, false) ? 1 : 0;
    return bad;
}

std::string EncipherForText(std::string_view line, std::string_view key, SaltSource &salts,
                            LineBreaks breaks) {
    std::string salt;
    for (int draw = 0; draw < kSaltDraws; ++draw) {
        salt = SaltText(salts.NextSalt());
        std::string stored = EncipherLine(line, salt, key);
        if (LineSurvives(stored, LineBreaks::CrLfNul))
            return stored;
    }
    // Each digit keys its own bytes, so choose every digit on its own, starting from the drawn one:
    // first what the file's reader needs, then as few CR, LF and NUL as can be.
    auto badness = [&](size_t k, char d) {
        return BadBytesForDigit(line, key, k, d, breaks) * 1000 +
               BadBytesForDigit(line, key, k, d, LineBreaks::CrLfNul);
    };
    for (size_t k = 0; k < kSaltLength; ++k) {
        char best = salt[k];
        int bestBad = badness(k, best);
        for (int t = 1; t < 10 && bestBad > 0; ++t) {
            char d = static_cast<char>('0' + (salt[k] - '0' + t) % 10);
            int bad = badness(k, d);
            if (bad < bestBad) {
                best = d;
                bestBad = bad;
            }
        }
        salt[k] = best;
    }
    // What remains (a break byte the salt never touches, or no digit free of one) cannot be
    // avoided: LineSurvives tells.
    return EncipherLine(line, salt, key);
}

} // namespace

RandomSaltSource::RandomSaltSource() {
    std::random_device rd;
    auto ticks = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::seed_seq seq{rd(), rd(), static_cast<uint32_t>(ticks), static_cast<uint32_t>(ticks >> 32)};
    gen_.seed(seq);
}

uint32_t RandomSaltSource::NextSalt() {
    return std::uniform_int_distribution<uint32_t>(0, kSaltLimit - 1)(gen_);
}

uint32_t FixedSaltSource::NextSalt() {
    if (values_.empty())
        return 0;
    uint32_t v = values_[next_];
    next_ = (next_ + 1) % values_.size();
    return v;
}

std::string SaltText(uint32_t salt) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%010u", static_cast<unsigned>(salt % kSaltLimit));
    return buf;
}

std::string EncipherLine(std::string_view line, std::string_view salt, std::string_view key) {
    std::string body(line);
    AddKey(body, salt, +1);
    std::string saltPart(salt);
    AddKey(saltPart, key, +1);
    return body + saltPart;
}

std::string DecipherLine(std::string_view stored, std::string_view key) {
    size_t bodyLength = stored.size() > kSaltLength ? stored.size() - kSaltLength : 0;
    std::string salt(stored.substr(bodyLength));
    AddKey(salt, key, -1);
    std::string body(stored.substr(0, bodyLength));
    AddKey(body, salt, -1);
    return body;
}

bool LineSurvives(std::string_view stored, LineBreaks breaks) {
    for (size_t i = 0; i < stored.size(); ++i)
        if (BreaksLine(static_cast<uint8_t>(stored[i]), breaks, i + 1 == stored.size()))
            return false;
    return true;
}

void EncipherLines(StringList &list, std::string_view key, SaltSource &salts) {
    list.SetSorted(false);
    for (int i = 0; i < list.Count(); ++i)
        list.Set(i, EncipherForText(list[i], key, salts, LineBreaks::CrLfNul));
}

std::string EncipherNewLine(std::string_view line, std::string_view key, SaltSource &salts,
                            LineBreaks breaks) {
    return EncipherForText(line, key, salts, breaks);
}

bool DecipherOwnLineInto(std::string_view stored, std::string_view key, std::string &plain) {
    if (stored.size() < kSaltLength)
        return false;
    const size_t body = stored.size() - kSaltLength;
    char salt[kSaltLength];
    for (size_t k = 0; k < kSaltLength; ++k) {
        salt[k] = static_cast<char>(static_cast<uint8_t>(stored[body + k]) - KeyByte(key, k));
        if (salt[k] < '0' || salt[k] > '9')
            return false;
    }
    // The salt's key stream repeats every nine bytes: 0, then salt digits 1 to 8.
    plain.resize(body);
    size_t m = 0;
    for (size_t i = 0; i < body; ++i) {
        plain[i] = static_cast<char>(static_cast<uint8_t>(stored[i]) -
                                     (m == 0 ? 0 : static_cast<uint8_t>(salt[m - 1])));
        if (++m == kSaltLength - 1)
            m = 0;
    }
    return true;
}

std::optional<std::string> DecipherOwnLine(std::string_view stored, std::string_view key) {
    std::string plain;
    if (!DecipherOwnLineInto(stored, key, plain))
        return std::nullopt;
    return plain;
}

void DecipherLines(StringList &list, std::string_view key, bool sort) {
    list.SetSorted(false);
    for (int i = 0; i < list.Count(); ++i)
        list.Set(i, DecipherLine(list[i], key));
    if (sort)
        list.SetSorted(true);
}

} // namespace wd
