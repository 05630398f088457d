/*
 * Names the release of a drawing from the six-character version code at its start, looked up in a
 * table ordered newest first; both AC1012 and AC1013 map to Release 13. Files are first filtered
 * by extension, so other files are never opened.
 */
#include "viewer/main/thumbnails/dwg_release.h"

#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/text/text.h"

#include <algorithm>

namespace wd {

namespace {

struct ReleaseCode {
    std::string_view code, text;
};
constexpr ReleaseCode kReleaseCodes[] = {
    {"AC1027", "Release 2013..2015"}, {"AC1024", "Release 2010..2012"}, {"AC1021", "Release 2007..2009"},
    {"AC1018", "Release 2004..2006"}, {"AC1015", "Release 2000..2002"}, {"AC1014", "Release 14"},
    {"AC1012", "Release 13"},         {"AC1013", "Release 13"},         {"AC1009", "Release 11, 12"},
    {"AC1006", "Release 10"},
};
constexpr size_t kCodeLength = kAcadCodeLength;

bool IsDrawingExt(std::string_view path) {
    const std::string ext = LowerCase(ExtractFileExt(path));
    return ext == ".dwg" || ext == ".dwt" || ext == ".bak";
}

} // namespace

std::string AcadReleaseText(std::string_view header) {
    if (header.size() < kCodeLength)
        return {};
    // Only the first six bytes are compared; longer input is accepted.
    header = header.substr(0, kCodeLength);
    for (const ReleaseCode &r : kReleaseCodes)
        if (header == r.code)
            return std::string(r.text);
    // A newer code shows as it is; bytes that are no code show nothing.
    if (!std::all_of(header.begin(), header.end(), [](char c) { return c > ' ' && c < 0x7F; }))
        return {};
    return std::string(header);
}

std::string ReadAcadVer(const std::string &path) {
    if (!IsDrawingExt(path))
        return {};
    // Only the six code bytes are read.
    auto head = ReadFileBytes(path, kCodeLength);
    return head ? AcadReleaseOf(path, *head) : std::string();
}

std::string AcadReleaseOf(const std::string &path, std::string_view head) {
    return IsDrawingExt(path) ? AcadReleaseText(head) : std::string();
}

} // namespace wd
