// The bytes of a large time store, enciphered through the project's own cipher: users who each
// worked the same twenty spans a day for many days before today.
#pragma once

#include <string>

namespace wd {

struct LargeStoreShape {
    std::string privacyCode;
    std::string linePrefix;
    std::string docPath;
    int users = 100;
    int days = 1000;
    int today = 0;         // the day serial of today; the days end the day before
    std::string firstUser; // the name of user 0 ("User 0" when empty)
    int edit = 3600000;    // each user's stored totals
    int elapsed = 7200000;
};

std::string LargeStoreText(const LargeStoreShape &shape);

} // namespace wd
