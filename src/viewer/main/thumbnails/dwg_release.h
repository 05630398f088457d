// The release of a drawing from the version code in its first six bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wd {

// The release text of a six-byte version code ("AC1015" gives "Release 2000..2002"); any other
// code of six printable characters as it is; "" for anything else.
std::string AcadReleaseText(std::string_view header);
// The release of the drawing at path (".dwg", ".dwt" or ".bak" in any case); "" for other files
// and for a file that cannot be read. Only a regular file is opened, so a FIFO never blocks.
std::string ReadAcadVer(const std::string &path);
// The same from the file's first bytes, read by the caller.
std::string AcadReleaseOf(const std::string &path, std::string_view head);
// How many first bytes the release is read from.
inline constexpr size_t kAcadCodeLength = 6;

} // namespace wd
