// The two timed steps of the workbook benchmarks: a workbook saved as Excel 97, and the saved
// file opened again, each in a private temporary folder.
#pragma once

#include "components/workbook_files.h"
#include "platform/session/temp_folder.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace wd::bench {

struct XlsFolder {
    std::unique_ptr<PrivateTempFolder> temp = std::make_unique<PrivateTempFolder>("wdbench.");
    std::string File() const { return temp->Path() + "/bench.xls"; }
};

inline void SaveExcel97Loop(benchmark::State &state, Workbook &wb) {
    XlsFolder folder;
    std::string error;
    for (auto _ : state)
        if (!SaveXlsFile(wb, folder.File(), BiffVersion::Biff8, "0.00", error))
            state.SkipWithError(error.c_str());
}

inline void OpenExcel97Loop(benchmark::State &state, Workbook &wb) {
    XlsFolder folder;
    std::string error;
    if (!SaveXlsFile(wb, folder.File(), BiffVersion::Biff8, "0.00", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        const std::optional<Workbook> back = OpenXlsFile(folder.File());
        if (!back || back->sheets.size() != wb.sheets.size())
            state.SkipWithError("the workbook did not open");
        benchmark::DoNotOptimize(back);
    }
}

} // namespace wd::bench
