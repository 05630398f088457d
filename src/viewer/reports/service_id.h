// The installation id that keys this installation's rows at the analytics service: 18 random
// decimal digits in Analytics/ServiceId.txt of the common folder, shared by every user and
// machine of the installation. It stands in for the privacy code, which never leaves the machine.
#pragma once

#include <string>

namespace wd {

inline constexpr const char *kServiceIdFile = "ServiceId.txt";

struct ServiceIdResult {
    std::string id;      // empty when none could be read or made
    std::string problem; // why, for the log
};

// commonFolder/Analytics/ServiceId.txt
std::string ServiceIdPath(const std::string &commonFolder);

// 18 decimal digits, not starting with 0.
bool IsServiceId(const std::string &text);

// Reads the id, or makes it under the shared file's lock when there is none yet; a file that
// holds something else is never overwritten.
ServiceIdResult EnsureServiceId(const std::string &commonFolder);

} // namespace wd
