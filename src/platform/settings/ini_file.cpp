/*
 * Holds an ini file as a list of sections, each a list of lines that keep their raw text, so Text
 * writes untouched lines back exactly as read. Parse always puts first a nameless section for the
 * lines before any header. Lookups skip that section, match names ignoring case and take the first
 * match when a section or key repeats. Writing a key rebuilds only that line's text, and Save
 * writes Text atomically.
 */
#include "platform/settings/ini_file.h"

#include "platform/files/file_utils.h"
#include "platform/text/text.h"

#include <algorithm>

namespace wd {

namespace {

// A value in matching quotes reads without them, as the Windows profile functions do.
std::string Unquote(std::string v) {
    // Both ends must be the same quote: 'a' reads as a, while "a' and a lone quote stay as they
    // are.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

bool IsBlankLine(const std::string &raw) {
    return Trim(raw).empty();
}

} // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {
    Load();
}

bool IniFile::Load() {
    auto bytes = ReadFileBytes(path_);
    if (!bytes) {
        // A failed read leaves no sections at all, not even the nameless one; WriteString and
        // EraseSection check for that.
        sections_.clear();
        return false;
    }
    Parse(*bytes);
    return true;
}

bool IniFile::Save() const {
    return WriteFileAtomic(path_, Text());
}

void IniFile::Parse(std::string_view text) {
    sections_.clear();
    // Index 0 always holds the lines before the first header, even when the file starts with a
    // header.
    sections_.push_back(Section{});
    for (auto &raw : SplitLines(text)) {
        std::string t = Trim(raw);
        if (!t.empty() && t.front() == '[') {
            size_t close = t.find(']');
            Section s;
            // A header without ']' takes the rest of the line as its name: "[Main" and "[Main] x"
            // both give "Main".
            s.name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            s.header = raw;
            sections_.push_back(std::move(s));
            continue;
        }
        Line line;
        line.raw = raw;
        // Comments, lines without '=' and lines starting with '=' keep an empty key, so they are
        // written back but never found as keys.
        if (!t.empty() && t.front() != ';') {
            size_t eq = t.find('=');
            if (eq != std::string::npos && eq > 0) {
                line.key = Trim(t.substr(0, eq));
                line.value = Trim(t.substr(eq + 1));
            }
        }
        sections_.back().lines.push_back(std::move(line));
    }
}

std::string IniFile::Text() const {
    std::string r;
    for (size_t i = 0; i < sections_.size(); ++i) {
        const Section &s = sections_[i];
        // The nameless section gets no header line; a section added by WriteString has an empty
        // header and is written as "[name]".
        if (i > 0 || !s.header.empty()) {
            if (!s.header.empty()) {
                r += s.header;
            } else {
                r += '[';
                r += s.name;
                r += ']';
            }
            r += "\r\n";
        }
        for (const auto &line : s.lines) {
            r += line.raw;
            r += "\r\n";
        }
    }
    return r;
}

IniFile::Section *IniFile::FindSection(std::string_view name) {
    // Starts at 1 so the nameless section is never found, even for an empty name.
    for (size_t i = 1; i < sections_.size(); ++i)
        if (SameText(sections_[i].name, name))
            return &sections_[i];
    return nullptr;
}

const IniFile::Section *IniFile::FindSection(std::string_view name) const {
    for (size_t i = 1; i < sections_.size(); ++i)
        if (SameText(sections_[i].name, name))
            return &sections_[i];
    return nullptr;
}

const IniFile::Line *IniFile::FindKey(std::string_view section, std::string_view key) const {
    const Section *s = FindSection(section);
    if (!s)
        return nullptr;
    for (const auto &line : s->lines)
        if (!line.key.empty() && SameText(line.key, key))
            return &line;
    return nullptr;
}

bool IniFile::SectionExists(std::string_view section) const {
    return FindSection(section) != nullptr;
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
    return FindKey(section, key) != nullptr;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    const Line *line = FindKey(section, key);
    return line ? Unquote(line->value) : std::string(def);
}

long long IniFile::ReadInteger(std::string_view section, std::string_view key, long long def) const {
    const Line *line = FindKey(section, key);
    // The value is unquoted before conversion, so "12" in quotes reads as 12.
    return line ? StrToIntDef(Unquote(line->value), def) : def;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    // Any nonzero number is true; a value that is not a number yields def through ReadInteger.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
    std::vector<std::string> keys;
    if (const Section *s = FindSection(section))
        for (const auto &line : s->lines)
            if (!line.key.empty())
                keys.push_back(line.key);
    return keys;
}

std::vector<std::string> IniFile::ReadSectionValues(std::string_view section) const {
    std::vector<std::string> out;
    std::vector<std::string> seen;
    if (const Section *s = FindSection(section))
        for (const auto &line : s->lines) {
            if (line.key.empty())
                continue;
            // A repeated key reads as its first value, once.
            if (std::any_of(seen.begin(), seen.end(),
                            [&](const std::string &k) { return SameText(k, line.key); }))
                continue;
            seen.push_back(line.key);
            out.push_back(line.key + "=" + Unquote(line.value));
        }
    return out;
}

std::vector<std::string> IniFile::ReadSections() const {
    std::vector<std::string> names;
    for (size_t i = 1; i < sections_.size(); ++i) {
        const std::string &n = sections_[i].name;
        // A section name repeated in the file is listed once, in the case of its first appearance.
        if (std::none_of(names.begin(), names.end(), [&](const std::string &k) { return SameText(k, n); }))
            names.push_back(n);
    }
    return names;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // Puts back the nameless leading section after a failed Load, so index 0 still means the lines
    // before any header.
    if (sections_.empty())
        sections_.push_back(Section{});
    Section *s = FindSection(section);
    if (!s) {
        Section fresh;
        fresh.name = std::string(section);
        sections_.push_back(std::move(fresh));
        s = &sections_.back();
    }
    // Trimmed as Parse trims values; only the first matching line changes, and its raw text is
    // rebuilt as key=value without its old spacing.
    std::string v = Trim(value);
    for (auto &line : s->lines)
        if (!line.key.empty() && SameText(line.key, key)) {
            line.value = v;
            line.raw = line.key + "=" + v;
            return;
        }
    Line line;
    line.key = Trim(key);
    line.value = v;
    line.raw = line.key + "=" + v;
    // New keys go after the last line of the section that is not blank.
    size_t at = s->lines.size();
    // With lines "a=1", "", "", the new key goes in at index 1, so the blank lines stay between
    // this section and the next.
    while (at > 0 && IsBlankLine(s->lines[at - 1].raw))
        --at;
    s->lines.insert(s->lines.begin() + static_cast<long>(at), std::move(line));
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, long long value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
    Section *s = FindSection(section);
    if (!s)
        return;
    auto it = std::find_if(s->lines.begin(), s->lines.end(),
                           [&](const Line &l) { return !l.key.empty() && SameText(l.key, key); });
    // Only the first line with the key is removed; a repeated key's next line then becomes the one
    // read.
    if (it != s->lines.end())
        s->lines.erase(it);
}

void IniFile::EraseSection(std::string_view section) {
    if (sections_.empty())
        return;
    // Starts after index 0 so the nameless section stays; every section with the name is removed,
    // not only the first.
    sections_.erase(std::remove_if(sections_.begin() + 1, sections_.end(),
                                   [&](const Section &s) { return SameText(s.name, section); }),
                    sections_.end());
}

} // namespace wd
