// The cache's path index answers what the linear scan answers, after any mix of stores, removals
// and path rewrites.
#include "shared/doc_cache.h"

#include "platform/text/text.h"

#include <gtest/gtest.h>

#include <random>

namespace wd {
namespace {

// Reference answer for the index: the lowest entry whose FullPath equals path under SameText, or
// -1. When several entries share a path, it is the first of them that counts.
int ScanFirst(const DocCache &cache, const std::string &path) {
    for (size_t i = 0; i < cache.AllDocsArray.size(); ++i)
        if (SameText(cache.AllDocsArray[i].Doc.FullPath, path))
            return static_cast<int>(i);
    return -1;
}

// Builds a document record with the given path and child title; the parent title stays empty.
TDocData Doc(const std::string &path, const std::string &childTitle) {
    TDocData d;
    SetDocPathFields(path, d);
    d.ChildTitle = childTitle;
    return d;
}

// Few distinct paths spelled in several cases, and two window titles, so the same path often
// has several entries.
std::string RandomPath(std::mt19937 &gen) {
    // Each path appears in spellings that differ only in ASCII case, and two of them also hold the
    // same non-ASCII byte, so the index must fold case exactly as SameText does.
    static const char *const names[] = {"/p/a.dwg", "/p/A.DWG", "/p/b.dwg", "/q/b.dwg",     "/q/B.dwg",
                                        "/r/c.dwt", "/r/C.Dwt", "/p/d.bak", "/p/x\xe9.dwg", "/p/X\xe9.DWG"};
    return names[std::uniform_int_distribution<size_t>(0, std::size(names) - 1)(gen)];
}

void ExpectSameAsScan(const DocCache &cache, std::mt19937 &gen, int step) {
    for (int k = 0; k < 6; ++k) {
        std::string path = RandomPath(gen);
        // Six random probes per step; ASSERT ends the test at the first disagreement, naming the
        // step and the path.
        ASSERT_EQ(FindDocIndex(cache, path), ScanFirst(cache, path)) << "step " << step << " " << path;
    }
}

TEST(DocPathIndex, AnswersAsTheScanAfterRandomChanges) {
    for (unsigned seed : {1u, 7u, 42u, 2024u}) {
        std::mt19937 gen(seed);
        DocCache cache;
        for (int step = 0; step < 3000; ++step) {
            // Ops 0 to 4 store (half the steps), 5 and 6 remove, 7 and 8 rewrite a path through
            // SetEntryDoc, and 9 clears the cache on only 1 in 50 of its draws. Remove and rewrite
            // are skipped while the cache is empty.
            const int op = std::uniform_int_distribution<int>(0, 9)(gen);
            const int size = static_cast<int>(cache.AllDocsArray.size());
            if (op < 5) {
                // The child title "one" or "two" lets one path hold two entries; each entry gets
                // one default user and one empty day line.
                StoreDocEntry(cache, Doc(RandomPath(gen), (gen() & 1) ? "one" : "two"), {TUserData{}}, {""});
            } else if (op < 7 && size > 0) {
                RemoveDocEntry(cache, std::uniform_int_distribution<int>(0, size - 1)(gen));
            } else if (op < 9 && size > 0) {
                const int i = std::uniform_int_distribution<int>(0, size - 1)(gen);
                TDocData d = cache.AllDocsArray[static_cast<size_t>(i)].Doc;
                SetDocPathFields(RandomPath(gen), d);
                SetEntryDoc(cache, i, d);
            } else if (op == 9 && (gen() % 50) == 0) {
                ClearDocCache(cache);
            }
            ExpectSameAsScan(cache, gen, step);
            // FindDocNameInArray gives the same and makes it current.
            std::string path = RandomPath(gen);
            // Checked after the probes, so the index is also exercised on a repeated lookup of the
            // same path.
            ASSERT_EQ(FindDocNameInArray(cache, path), ScanFirst(cache, path));
            ASSERT_EQ(cache.CurrentDocIndex, ScanFirst(cache, path));
            ASSERT_EQ(FindDocIndex(cache, path), ScanFirst(cache, path)); // the same path again
        }
    }
}

TEST(DocPathIndex, NoticesChangesMadeBehindItsBack) {
    DocCache cache;
    StoreDocEntry(cache, Doc("/p/a.dwg", ""), {TUserData{}}, {""});
    StoreDocEntry(cache, Doc("/p/b.dwg", ""), {TUserData{}}, {""});
    ASSERT_EQ(FindDocIndex(cache, "/P/B.DWG"), 1);
    // A rewrite that leaves a stale position, and entries added or dropped directly.
    SetDocPathFields("/p/c.dwg", cache.AllDocsArray[1].Doc);
    EXPECT_EQ(FindDocIndex(cache, "/p/b.dwg"), -1);
    EXPECT_EQ(FindDocIndex(cache, "/p/c.dwg"), 1);
    cache.AllDocsArray.emplace_back();
    SetDocPathFields("/p/a.dwg", cache.AllDocsArray.back().Doc);
    // Erasing the front shifts every position down, so c moves to 0 and the appended a to 1.
    cache.AllDocsArray.erase(cache.AllDocsArray.begin());
    EXPECT_EQ(FindDocIndex(cache, "/p/a.dwg"), 1);
    EXPECT_EQ(FindDocIndex(cache, "/p/c.dwg"), 0);
    cache.AllDocsArray.clear();
    EXPECT_EQ(FindDocIndex(cache, "/p/c.dwg"), -1);
    EXPECT_EQ(FindDocIndex(cache, ""), -1);
}

} // namespace
} // namespace wd
