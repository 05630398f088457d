// Windows-style ini file: sections and keys compared ignoring case, values trimmed, ';' comments,
// CR LF written and LF accepted. Lines the program does not touch are kept on rewrite.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wd {

class IniFile {
public:
    IniFile() = default;
    // Loads the file when it exists; a missing file gives an empty ini.
    explicit IniFile(std::string path);

    const std::string &Path() const { return path_; }
    bool Load();                       // false when the file cannot be read
    bool Save() const;                 // atomic write to Path(); false on failure
    void Parse(std::string_view text); // replaces the content
    std::string Text() const;

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    // Decimal, or hexadecimal with a "0x" prefix; def when missing or not a number.
    long long ReadInteger(std::string_view section, std::string_view key, long long def) const;
    // 0 is false, any other number true; def when missing or not a number.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;
    std::vector<std::string> ReadSection(std::string_view section) const;       // key names
    std::vector<std::string> ReadSectionValues(std::string_view section) const; // "key=value" lines
    std::vector<std::string> ReadSections() const;

    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, long long value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
    void DeleteKey(std::string_view section, std::string_view key);
    void EraseSection(std::string_view section);

private:
    struct Line {
        std::string raw; // as read, for lines we never parsed as key=value
        std::string key; // empty for section headers, comments and blanks
        std::string value;
    };
    struct Section {
        std::string name;   // empty for lines before the first header
        std::string header; // the header line as read; empty for new sections
        std::vector<Line> lines;
    };
    Section *FindSection(std::string_view name);
    const Section *FindSection(std::string_view name) const;
    const Line *FindKey(std::string_view section, std::string_view key) const;

    std::string path_;
    std::vector<Section> sections_;
};

} // namespace wd
