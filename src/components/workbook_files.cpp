/*
 * Saves a workbook as an .xls file of the given BIFF version and opens one. Each direction checks
 * its input before any bytes are built or parsed.
 */
#include "components/workbook_files.h"

#include "components/biff_reader.h"
#include "components/biff_writer.h"
#include "components/ole2_container.h"
#include "platform/files/file_utils.h"

#include <filesystem>

namespace wd {

bool SaveXlsFile(Workbook &wb, const std::string &path, BiffVersion version, std::string_view numberFormat,
                 std::string &error) {
    // The check runs before Recalculate, so a workbook refused for this version is left untouched.
    error = CheckWorkbookForXls(wb, version);
    if (!error.empty())
        return false;
    // Each sheet's formula results are recomputed before the stream is built, which is why wb is
    // not const.
    for (WbSheet &s : wb.sheets)
        Recalculate(s);
    const std::optional<std::string> stream = BiffWorkbookStream(wb, version, numberFormat);
    // A failure to build either the BIFF stream or its OLE2 container gives the same message.
    const std::optional<std::string> file =
        stream ? MakeOle2File(XlsStreamName(version), *stream) : std::nullopt;
    if (!file) {
        error = "The workbook could not be built";
        return false;
    }
    if (!WriteFileAtomic(path, *file)) {
        error = "Cannot write " + path;
        return false;
    }
    return true;
}

std::optional<Workbook> OpenXlsFile(const std::string &path) {
    std::error_code ec;
    // The size comes from the filesystem before any read, so an oversized file is refused without
    // loading it. A missing path sets ec and is refused.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxXlsBytes || !IsRegularFile(path))
        return std::nullopt;
    const std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes)
        return std::nullopt;
    return ReadXlsBytes(*bytes);
}

} // namespace wd
