// An ordered list of text lines with an optional sorted mode in which duplicates are ignored.
// Sorting and lookup compare ignoring ASCII case; files are read with CR LF or LF and written CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wd {

class StringList {
public:
    StringList() = default;
    explicit StringList(bool sorted) : sorted_(sorted) {}

    bool Sorted() const { return sorted_; }
    // Turning sorting on sorts the lines; duplicates already there stay, only later adds are ignored.
    void SetSorted(bool sorted);

    int Count() const { return static_cast<int>(lines_.size()); }
    bool Empty() const { return lines_.empty(); }
    const std::string &operator[](int i) const { return lines_.at(static_cast<size_t>(i)); }
    void Set(int i, std::string line);
    const std::vector<std::string> &Lines() const { return lines_; }

    // Returns the index of the line; a duplicate in sorted mode is not added and returns -1.
    int Add(std::string line);
    // As Add of each line in turn; a sorted list sorts once instead of inserting one by one (a
    // store of 100,000 lines took seconds).
    void AddAll(std::vector<std::string> lines);
    void Insert(int i, std::string line);
    void Delete(int i);
    void Clear() { lines_.clear(); }
    // Index of the first line equal to s ignoring case, or -1 (binary search when sorted).
    int IndexOf(std::string_view s) const;
    // Index of the first line "name=value" whose name equals name ignoring case, or -1.
    int IndexOfName(std::string_view name) const;
    std::string Value(std::string_view name) const;
    static std::string NameOf(std::string_view line);
    static std::string ValueOf(std::string_view line);

    // Lines joined by CR LF with a final CR LF.
    std::string Text() const;
    void SetText(std::string_view text);
    // False when the file cannot be read; the list keeps its content then.
    bool LoadFromFile(const std::string &path);
    // Atomic write (temporary file, fsync, rename); false on failure.
    bool SaveToFile(const std::string &path) const;

private:
    int Find(std::string_view s, bool &found) const;

    std::vector<std::string> lines_;
    bool sorted_ = false;
};

} // namespace wd
