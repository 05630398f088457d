// Drawings with time stores for viewer tests and benchmarks: the file's bytes and its sidecar
// store, written by the project's own store writer with fixed salts.
#pragma once

#include "shared/doc_cache.h"

#include <string>
#include <vector>

namespace wd::test {

struct DrawingUser {
    std::string name;
    int edit = 0, elapsed = 0;
    std::vector<std::string> days; // day serial + "=" + spans, e.g. "46000=(.3750-.4167)|"
};

// Writes path with the given bytes and, when users is not empty, its store enciphered with
// privacyCode. False when the store could not be written.
// A user's totals for a cache entry built in a test.
TUserData TestUser(const std::string &name, int edit, int elapsed);

bool WriteDrawing(const std::string &path, const std::string &bytes, const std::vector<DrawingUser> &users,
                  const std::string &privacyCode);

} // namespace wd::test
