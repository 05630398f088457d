// A workbook of 50 sheets x 400 rows x 12 columns (texts, numbers and a SUM per row) saved as
// Excel 97 and opened again; each should stay under 250 ms.
#include "components/workbook_files.h"
#include "platform/temp_folder.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

wd::Workbook BigWorkbook() {
    wd::Workbook wb;
    for (int sheet = 0; sheet < 50; ++sheet) {
        wd::WbSheet s("Sess_" + std::to_string(sheet), 402, 13);
        for (int c = 1; c <= 12; ++c)
            wd::SetTextCell(s, 1, c, "Day " + std::to_string(c));
        for (int r = 2; r <= 401; ++r) {
            wd::SetTextCell(s, r, 1, "User " + std::to_string(r % 37));
            for (int c = 2; c <= 11; ++c)
                wd::SetNumberCell(s, r, c, (r * 13 + c * 7) % 97 / 8.0);
            wd::SetFormulaCell(s, r, 12, "=SUM(B" + std::to_string(r) + ":K" + std::to_string(r) + ")", 1);
        }
        wb.sheets.push_back(std::move(s));
    }
    wb.placeholder = -1;
    return wb;
}

struct Folder {
    std::unique_ptr<wd::PrivateTempFolder> temp = std::make_unique<wd::PrivateTempFolder>("wdbench.");
    std::string File() const { return temp->Path() + "/bench.xls"; }
};

void BM_SaveExcel97(benchmark::State &bench) {
    Folder folder;
    wd::Workbook wb = BigWorkbook();
    std::string error;
    for (auto _ : bench)
        if (!wd::SaveXlsFile(wb, folder.File(), wd::BiffVersion::Biff8, "0.00", error))
            bench.SkipWithError(error.c_str());
}
BENCHMARK(BM_SaveExcel97)->Unit(benchmark::kMillisecond);

void BM_OpenExcel97(benchmark::State &bench) {
    Folder folder;
    wd::Workbook wb = BigWorkbook();
    std::string error;
    if (!wd::SaveXlsFile(wb, folder.File(), wd::BiffVersion::Biff8, "0.00", error)) {
        bench.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : bench) {
        const std::optional<wd::Workbook> back = wd::OpenXlsFile(folder.File());
        if (!back || back->sheets.size() != 50)
            bench.SkipWithError("the workbook did not open");
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_OpenExcel97)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
