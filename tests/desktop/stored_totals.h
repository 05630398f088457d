// What the desktop tests read back from a drawing's store, as the viewer reads it.
#pragma once

#include "shared/doc_cache.h"

#include <optional>
#include <string>
#include <vector>

namespace wd::test {

// A file's store read for the user, written with the privacy code (the desktop tests' Tk55-test
// unless told); nothing when it has no store.
std::optional<TDocAndUsers> StoredDocEntry(const std::string &path, const std::string &user,
                                           const std::string &privacyCode = "Tk55-test");
// The user's totals in a file's store; nothing when it has no store or no totals of the user.
std::optional<TUserData> StoredUserTotals(const std::string &path, const std::string &user,
                                          const std::string &privacyCode = "Tk55-test");
// The session records' spans in the common folder, each in seconds (a record's times are
// fractions of a day with four decimals: 8.64 s at each end).
std::vector<double> StoredSessionSpans(const std::string &commonFolder,
                                       const std::string &privacyCode = "Tk55-test");

} // namespace wd::test
