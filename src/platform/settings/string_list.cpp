/*
 * Keeps lines in a vector that, in sorted mode, stays in CompareText order so Find can
 * binary-search it. Add, AddAll, Insert and Set all keep that order in sorted mode and refuse a
 * new line equal to one already there. Unsorted mode appends and scans linearly. Name=value
 * lookups scan linearly in both modes, and Text and SetText convert to and from CR LF text for the
 * file methods.
 */
#include "platform/settings/string_list.h"

#include "platform/files/file_utils.h"
#include "platform/text/text.h"

#include <algorithm>

namespace wd {

// The stable sort keeps equal lines in their old relative order; turning sorting off leaves the
// order as it is.
void StringList::SetSorted(bool sorted) {
    if (sorted && !sorted_) {
        std::stable_sort(lines_.begin(), lines_.end(),
                         [](const std::string &a, const std::string &b) { return CompareText(a, b) < 0; });
    }
    sorted_ = sorted;
}

// Lower bound: returns the first index whose line is not less than s, which is also the insert
// position, and the first of several equal lines. Example with [a, b, b, c] and b: mid 1 is equal,
// so found is set and hi becomes 0; mid 0 is less, so lo becomes 1; the result is 1.
int StringList::Find(std::string_view s, bool &found) const {
    int lo = 0, hi = Count() - 1;
    found = false;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        int c = CompareText(lines_[static_cast<size_t>(mid)], s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0)
                found = true;
        }
    }
    return lo;
}

int StringList::Add(std::string line) {
    if (!sorted_) {
        lines_.push_back(std::move(line));
        return Count() - 1;
    }
    bool found;
    int at = Find(line, found);
    if (found)
        return -1;
    lines_.insert(lines_.begin() + at, std::move(line));
    return at;
}

void StringList::AddAll(std::vector<std::string> lines) {
    if (!sorted_) {
        for (std::string &line : lines)
            lines_.push_back(std::move(line));
        return;
    }
    // Stable: among equal lines those already here come first, then the new ones in their order.
    // A new line equal to one before it is what Add would refuse.
    struct Item {
        std::string line;
        bool added;
    };
    std::vector<Item> all;
    all.reserve(lines_.size() + lines.size());
    for (std::string &line : lines_)
        all.push_back({std::move(line), false});
    for (std::string &line : lines)
        all.push_back({std::move(line), true});
    std::stable_sort(all.begin(), all.end(),
                     [](const Item &a, const Item &b) { return CompareText(a.line, b.line) < 0; });
    lines_.clear();
    // Lines already here always stay, so duplicates kept by SetSorted survive; a new line goes in
    // only when it differs from the line kept just before it.
    for (Item &item : all)
        if (!item.added || lines_.empty() || CompareText(lines_.back(), item.line) != 0)
            lines_.push_back(std::move(item.line));
}

// A sorted list ignores i and places the line by its order.
void StringList::Insert(int i, std::string line) {
    if (sorted_) {
        Add(std::move(line));
        return;
    }
    i = std::clamp(i, 0, Count());
    lines_.insert(lines_.begin() + i, std::move(line));
}

// When sorted, the old line is removed and the new one is placed by its order, so its index may
// change; if the new line equals another line, Add refuses it and the list ends one line shorter.
// When unsorted, at() throws std::out_of_range for a bad index.
void StringList::Set(int i, std::string line) {
    if (!sorted_) {
        lines_.at(static_cast<size_t>(i)) = std::move(line);
        return;
    }
    Delete(i);
    Add(std::move(line));
}

void StringList::Delete(int i) {
    if (i < 0 || i >= Count())
        return;
    lines_.erase(lines_.begin() + i);
}

int StringList::IndexOf(std::string_view s) const {
    if (sorted_) {
        bool found;
        int at = Find(s, found);
        return found ? at : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (SameText(lines_[static_cast<size_t>(i)], s))
            return i;
    return -1;
}

// Splits at the first '=': "a=b=c" has the name "a" and the value "b=c"; a line without '=' gives
// an empty name and an empty value.
std::string StringList::NameOf(std::string_view line) {
    size_t p = line.find('=');
    return p == std::string_view::npos ? std::string() : std::string(line.substr(0, p));
}

std::string StringList::ValueOf(std::string_view line) {
    size_t p = line.find('=');
    return p == std::string_view::npos ? std::string() : std::string(line.substr(p + 1));
}

// Linear in both modes; lines without '=' never match.
int StringList::IndexOfName(std::string_view name) const {
    for (int i = 0; i < Count(); ++i) {
        const std::string &line = lines_[static_cast<size_t>(i)];
        size_t p = line.find('=');
        if (p != std::string::npos && SameText(std::string_view(line).substr(0, p), name))
            return i;
    }
    return -1;
}

// Empty both when the name is missing and when its value is empty.
std::string StringList::Value(std::string_view name) const {
    int i = IndexOfName(name);
    return i < 0 ? std::string() : ValueOf(lines_[static_cast<size_t>(i)]);
}

std::string StringList::Text() const {
    std::string r;
    for (const auto &line : lines_) {
        r += line;
        r += "\r\n";
    }
    return r;
}

// Each line goes through Add, so a sorted list drops the duplicate lines of the text.
void StringList::SetText(std::string_view text) {
    lines_.clear();
    for (auto &line : SplitLines(text))
        Add(std::move(line));
}

bool StringList::LoadFromFile(const std::string &path) {
    auto bytes = ReadFileBytes(path);
    if (!bytes)
        return false;
    SetText(*bytes);
    return true;
}

bool StringList::SaveToFile(const std::string &path) const {
    return WriteFileAtomic(path, Text());
}

} // namespace wd
