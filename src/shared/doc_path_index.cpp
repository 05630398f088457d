/*
 * Finds documents by full path regardless of case. keys_ holds each row's folded path at that
 * row's index, and byKey_ maps a folded path to the ascending row indexes that carry it. Lookups
 * rebuild both whenever Fresh rejects the docs vector. The Appended, Changed and RemovingMovesLast
 * hooks keep them in step with single edits instead. A lookup whose candidate no longer matches
 * its document clears valid_ and looks once more, so a path edited without a hook costs one
 * rebuild. Every change takes a new version, which the per-thread cache in Find checks before
 * reusing its last hit.
 */
#include "shared/doc_cache.h"

#include "platform/text/text.h"

#include <algorithm>
#include <atomic>

namespace wd {

uint64_t DocPathIndex::NewVersion() {
    // One counter is shared by every index and every thread, so a version number is never handed
    // out twice and a cache filled for one index cannot match another.
    static std::atomic<uint64_t> last{0};
    return ++last;
}

void DocPathIndex::Rebuild(const std::vector<TDocAndUsers> &docs) const {
    version_ = NewVersion();
    keys_.clear();
    byKey_.clear();
    keys_.reserve(docs.size());
    for (size_t i = 0; i < docs.size(); ++i) {
        keys_.push_back(LowerCase(docs[i].Doc.FullPath));
        // Rows are visited in order, so each list comes out ascending without sorting. Paths
        // differing only in case share one list: rows 2 and 5 folding to the same key give {2, 5}.
        byKey_[keys_.back()].push_back(static_cast<int>(i));
    }
    valid_ = true;
}

void DocPathIndex::Link(const std::string &key, int index) const {
    version_ = NewVersion();
    std::vector<int> &list = byKey_[key];
    // The index is inserted at its sorted place, so the list stays ascending and front() stays the
    // lowest row.
    list.insert(std::lower_bound(list.begin(), list.end(), index), index);
}

void DocPathIndex::Unlink(const std::string &key, int index) const {
    version_ = NewVersion();
    auto it = byKey_.find(key);
    if (it == byKey_.end())
        return;
    std::erase(it->second, index);
    // An emptied list is dropped, so the key stops being found at all.
    if (it->second.empty())
        byKey_.erase(it);
}

const std::vector<int> &DocPathIndex::Candidates(const std::vector<TDocAndUsers> &docs,
                                                 std::string_view path) const {
    static const std::vector<int> none;
    if (!Fresh(docs))
        Rebuild(docs);
    // Folded into one buffer per thread: a lookup per cell and per sort step allocates nothing.
    thread_local std::string key;
    LowerCaseInto(path, key);
    auto it = byKey_.find(key);
    return it == byKey_.end() ? none : it->second;
}

std::vector<int> DocPathIndex::FindAll(const std::vector<TDocAndUsers> &docs, std::string_view path) const {
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::vector<int> found = Candidates(docs, path);
        bool stale = false;
        for (int i : found)
            stale = stale || !SameText(docs[static_cast<size_t>(i)].Doc.FullPath, path);
        if (!stale)
            return found;
        valid_ = false; // a path was rewritten behind the index's back
    }
    return {};
}

int DocPathIndex::Find(const std::vector<TDocAndUsers> &docs, std::string_view path) const {
    // The last path found on this thread, while the index is as it was then: a row's cells ask
    // for one path in turn.
    thread_local struct {
        uint64_t version = 0;
        std::string path;
        int index = -1;
    } last;
    // The cached row must still carry exactly this path, because the version alone misses a path
    // rewritten without a hook.
    if (last.version == version_ && Fresh(docs) && last.path == path &&
        docs[static_cast<size_t>(last.index)].Doc.FullPath == path)
        return last.index;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::vector<int> &found = Candidates(docs, path);
        if (found.empty())
            return -1;
        // Only the lowest row sharing the folded path is checked. If it no longer matches, the
        // index is marked invalid and the second pass rebuilds.
        if (SameText(docs[static_cast<size_t>(found.front())].Doc.FullPath, path)) {
            last.version = version_;
            last.path.assign(path);
            last.index = found.front();
            return found.front();
        }
        valid_ = false;
    }
    return -1;
}

void DocPathIndex::Appended(const std::vector<TDocAndUsers> &docs) {
    // Only a single push onto an index that is in step is taken incrementally; any other growth
    // leaves the rebuild to the next lookup.
    if (!valid_ || keys_.size() + 1 != docs.size()) {
        valid_ = false;
        return;
    }
    keys_.push_back(LowerCase(docs.back().Doc.FullPath));
    Link(keys_.back(), static_cast<int>(docs.size()) - 1);
}

void DocPathIndex::Changed(const std::vector<TDocAndUsers> &docs, size_t index) {
    if (!Fresh(docs) || index >= docs.size()) {
        valid_ = false;
        return;
    }
    std::string key = LowerCase(docs[index].Doc.FullPath);
    if (key == keys_[index])
        return;
    Unlink(keys_[index], static_cast<int>(index));
    keys_[index] = std::move(key);
    Link(keys_[index], static_cast<int>(index));
}

// Swap-and-pop: docs still holds the removed row, and its last row takes that index. For example,
// removing row 1 of 4 unlinks rows 1 and 3, then links row 3's key as row 1.
void DocPathIndex::RemovingMovesLast(const std::vector<TDocAndUsers> &docs, size_t index) {
    if (!Fresh(docs) || index >= docs.size()) {
        valid_ = false;
        return;
    }
    const size_t last = docs.size() - 1;
    Unlink(keys_[index], static_cast<int>(index));
    if (index != last) {
        Unlink(keys_[last], static_cast<int>(last));
        keys_[index] = std::move(keys_[last]);
        Link(keys_[index], static_cast<int>(index));
    }
    keys_.pop_back();
}

} // namespace wd
