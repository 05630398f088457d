// A workbook of 50 sheets x 400 rows x 12 columns (texts, numbers and a SUM per row) saved as
// Excel 97 and opened again; each should stay under 250 ms.
#include "xls_round_trip.h"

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

void BM_SaveExcel97(benchmark::State &bench) {
    wd::Workbook wb = BigWorkbook();
    wd::bench::SaveExcel97Loop(bench, wb);
}
BENCHMARK(BM_SaveExcel97)->Unit(benchmark::kMillisecond);

void BM_OpenExcel97(benchmark::State &bench) {
    wd::Workbook wb = BigWorkbook();
    wd::bench::OpenExcel97Loop(bench, wb);
}
BENCHMARK(BM_OpenExcel97)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
