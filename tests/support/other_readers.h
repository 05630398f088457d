// Other programs that read the files we write, for tests that hold their reading against ours:
// the CSV they write, and LibreOffice run headless on a profile of its own.
#pragma once

#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace wd::test {

// The cells of CSV text: fields split at commas, quoted fields may hold commas, doubled quotes and
// line breaks; CR LF ends a line as LF does.
std::vector<std::vector<std::string>> ParseCsv(std::string_view text);

// soffice on the PATH, or empty.
std::string LibreOfficeProgram();

// The text pdftotext finds on the pages of a PDF (only what lies on a page is read); empty with
// error set when it failed.
std::string PdfText(const std::string &pdf, std::string &error);

// soffice --headless --convert-to convertTo file, into outDir (with --infilter when given). It runs
// on a profile of its own in outDir and in the C.UTF-8 locale, so nothing of the machine's own
// settings reaches it. The error text, empty on success.
std::string LibreOfficeConvert(const std::string &file, const std::string &outDir,
                               const std::string &convertTo, const std::string &inFilter = {});

// Every sheet as UTF-8 CSV of the cells' values (not as shown), one file per sheet named
// "<file's base name>-<sheet name>.csv".
inline constexpr const char *kLibreOfficeCsvEverySheet =
    "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1";
// The first sheet alone, as above, named "<file's base name>.csv".
inline constexpr const char *kLibreOfficeCsvFirstSheet =
    "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false";

} // namespace wd::test

// In a test's body: without soffice the case says so and skips, or fails on CI, which has it.
#define WD_REQUIRE_LIBREOFFICE()                                                                             \
    do {                                                                                                     \
        if (::wd::test::LibreOfficeProgram().empty()) {                                                      \
            if (const char *ci = std::getenv("CI"); ci && std::string(ci) == "true")                         \
                FAIL() << "soffice (LibreOffice) is needed on CI";                                           \
            GTEST_SKIP() << "soffice (LibreOffice) is not installed: the third reader is left out";          \
        }                                                                                                    \
    } while (false)

// In a test's body: without the program on the PATH the case says so and skips, or fails on CI,
// where tools/test_packages.txt installs it.
#define WD_REQUIRE_PROGRAM(program)                                                                          \
    do {                                                                                                     \
        if (QStandardPaths::findExecutable(program).isEmpty()) {                                             \
            if (const char *ci = std::getenv("CI"); ci && std::string(ci) == "true")                         \
                FAIL() << program << " is needed on CI";                                                     \
            GTEST_SKIP() << program << " is not installed";                                                  \
        }                                                                                                    \
    } while (false)
