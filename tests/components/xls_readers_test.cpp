// Other programs read what we write: python3-xlrd (names, types, values, formats) and gnumeric's
// ssconvert, which recomputes every formula and must reach our grid's values.
#include "components/workbook_files.h"
#include "workbook_sample.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace wd {
namespace {

// Debian's interpreter, where python3-xlrd lives (a user's own python3 may come first in PATH).
QString Python() {
    return QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

QByteArray RunTool(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

constexpr const char *kXlrdDump = R"(
import json, sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
out = []
for s in b.sheets():
    cells = []
    for r in range(s.nrows):
        for c in range(s.ncols):
            cell = s.cell(r, c)
            if cell.ctype != xlrd.XL_CELL_EMPTY and cell.ctype != xlrd.XL_CELL_BLANK:
                fmt = b.format_map[b.xf_list[cell.xf_index].format_key].format_str
                cells.append([r, c, cell.ctype, cell.value, fmt])
    out.append({"name": s.name, "cells": cells})
print(json.dumps(out))
)";

// A few RFC 4180 lines as cells.
std::vector<std::vector<std::string>> ParseCsv(const QByteArray &bytes) {
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char ch = bytes[i];
        any = true;
        if (quoted) {
            if (ch == '"' && i + 1 < bytes.size() && bytes[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (ch == '"') {
                quoted = false;
            } else {
                field += ch;
            }
        } else if (ch == '"') {
            quoted = true;
        } else if (ch == ',') {
            rows.back().push_back(field);
            field.clear();
        } else if (ch == '\n') {
            rows.back().push_back(field);
            field.clear();
            rows.emplace_back();
            any = false;
        } else if (ch != '\r') {
            field += ch;
        }
    }
    if (any)
        rows.back().push_back(field);
    else
        rows.pop_back();
    return rows;
}

Workbook BigWorkbook() {
    Workbook wb;
    WbSheet s("Sess_Week", 60, 14);
    s.fixedRows = 1;
    for (int c = 1; c <= 10; ++c)
        SetTextCell(s, 1, c, "Head <" + std::to_string(c) + ">");
    for (int r = 2; r < 50; ++r) {
        SetTextCell(s, r, 1, "User " + std::to_string(r));
        for (int c = 2; c <= 8; ++c)
            SetNumberCell(s, r, c, (r * 7 + c * 3) % 11 / 4.0);
        SetFormulaCell(s, r, 9, "=SUM(B" + std::to_string(r) + ":H" + std::to_string(r) + ")", 1);
        SetFormulaCell(s, r, 10, "=I" + std::to_string(r) + "/(B" + std::to_string(r) + "+1)*-2", 1);
    }
    SetFormulaCell(s, 50, 9, "=SUM(I2:I49,J2:J49)", 1);
    wb.sheets.push_back(std::move(s));
    return wb;
}

struct Written {
    std::string label;
    Workbook wb;
    BiffVersion version;
};

std::vector<Written> WrittenWorkbooks() {
    std::vector<Written> out;
    for (BiffVersion v : {BiffVersion::Biff5, BiffVersion::Biff8}) {
        const std::string tag = v == BiffVersion::Biff5 ? "5" : "97";
        // Excel 5 gets the sample whose texts its code page holds.
        out.push_back({"sample" + tag, SampleWorkbook(v == BiffVersion::Biff8), v});
        out.push_back({"big" + tag, BigWorkbook(), v});
    }
    return out;
}

TEST(XlsReaders, XlrdReadsEveryFileWeWrite) {
    QTemporaryDir dir;
    for (Written &w : WrittenWorkbooks()) {
        const std::string path = dir.path().toStdString() + "/" + w.label + ".xls";
        std::string error;
        ASSERT_TRUE(SaveXlsFile(w.wb, path, w.version, "0.000", error)) << error;
        const QJsonArray sheets =
            QJsonDocument::fromJson(RunTool(Python(), {"-c", kXlrdDump, QString::fromStdString(path)}))
                .array();
        ASSERT_EQ(sheets.size(), static_cast<qsizetype>(w.wb.sheets.size())) << w.label;
        for (qsizetype i = 0; i < sheets.size(); ++i) {
            const WbSheet &ours = w.wb.sheets[i];
            const QJsonObject sheet = sheets[i].toObject();
            EXPECT_EQ(sheet["name"].toString().toStdString(), ours.name) << w.label;
            int count = 0;
            for (const QJsonValue &cv : sheet["cells"].toArray()) {
                const QJsonArray cell = cv.toArray();
                const int r = cell[0].toInt() + 1, c = cell[1].toInt() + 1;
                const int ctype = cell[2].toInt();
                const std::string fmt = cell[4].toString().toStdString();
                const CellValue v = CellValueAt(ours, r, c);
                const std::string where =
                    w.label + " " + ours.name + " " + std::to_string(r) + "," + std::to_string(c);
                ++count;
                switch (v.kind) {
                case CellValue::Kind::Number:
                    EXPECT_EQ(ctype, 2) << where;
                    EXPECT_EQ(cell[3].toDouble(), v.number) << where;
                    EXPECT_EQ(fmt, "0.000") << where;
                    break;
                case CellValue::Kind::Text:
                    EXPECT_EQ(ctype, 1) << where;
                    EXPECT_EQ(cell[3].toString().toStdString(), v.text) << where;
                    EXPECT_EQ(fmt, ours.Find(r, c)->kind == CellKind::Formula ? "0.000" : "General") << where;
                    break;
                case CellValue::Kind::Error:
                    EXPECT_EQ(ctype, 5) << where; // the error's code
                    break;
                default:
                    ADD_FAILURE() << where << " is empty in our sheet";
                }
            }
            int ourCount = 0;
            for (int r = 1; r < ours.Rows(); ++r)
                for (int c = 1; c < ours.Cols(); ++c)
                    ourCount += ours.Find(r, c)->kind != CellKind::Empty;
            EXPECT_EQ(count, ourCount) << w.label;
        }
    }
}

// A report row's fill runs across empty cells too; xlrd sees it on every cell of the row, and a
// function other than SUM is a formula there.
TEST(XlsReaders, XlrdSeesFillsOfEmptyCellsAndOtherFunctions) {
    constexpr const char *kXlrdFills = R"(
import json, sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = b.sheet_by_index(0)
fills = [list(b.colour_map.get(b.xf_list[s.cell_xf_index(0, c)].background.pattern_colour_index) or [])
         for c in range(5)]
print(json.dumps({"fills": fills, "average": s.cell(1, 1).value}))
)";
    QTemporaryDir dir;
    for (BiffVersion v : {BiffVersion::Biff5, BiffVersion::Biff8}) {
        Workbook wb;
        WbSheet s("Sess_1", 4, 6);
        SetTextCell(s, 1, 1, "Ann");
        for (int c = 1; c <= 5; ++c)
            s.At(1, c).color = 0x000000FF; // red
        SetNumberCell(s, 2, 1, 2);
        SetFormulaCell(s, 2, 2, "=AVERAGE(A2,4)", 1);
        Recalculate(s);
        wb.sheets.push_back(std::move(s));
        const std::string path =
            dir.path().toStdString() + "/fills" + std::to_string(static_cast<int>(v)) + ".xls";
        std::string error;
        ASSERT_TRUE(SaveXlsFile(wb, path, v, "0.00", error)) << error;
        const QJsonObject got =
            QJsonDocument::fromJson(RunTool(Python(), {"-c", kXlrdFills, QString::fromStdString(path)}))
                .object();
        const QJsonArray fills = got["fills"].toArray();
        ASSERT_EQ(fills.size(), 5);
        for (const QJsonValue &f : fills)
            EXPECT_EQ(f.toArray(), QJsonArray({255, 0, 0}));
        EXPECT_EQ(got["average"].toDouble(), 3.0);
        const std::optional<Workbook> back = OpenXlsFile(path);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->sheets[0].Find(1, 4)->color, 0x000000FFu);
        EXPECT_EQ(FormulaText(back->sheets[0].Find(2, 2)->formula, 1), "AVERAGE(A2,4)");
    }
}

TEST(XlsReaders, SsconvertRecomputesOurGridsValues) {
    QTemporaryDir dir;
    for (Written &w : WrittenWorkbooks()) {
        const QString path = dir.path() + "/" + QString::fromStdString(w.label) + ".xls";
        std::string error;
        ASSERT_TRUE(SaveXlsFile(w.wb, path.toStdString(), w.version, "0.00", error)) << error;
        RunTool("ssconvert",
                {"--recalc", "-S", path, dir.path() + "/" + QString::fromStdString(w.label) + "_%n.csv"});
        for (size_t i = 0; i < w.wb.sheets.size(); ++i) {
            const WbSheet &ours = w.wb.sheets[i];
            QFile csv(dir.path() + "/" + QString::fromStdString(w.label) + "_" + QString::number(i) + ".csv");
            ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << w.label << i;
            const auto rows = ParseCsv(csv.readAll());
            EXPECT_EQ(static_cast<int>(rows.size()), ours.LastUsedRow()) << w.label << i;
            for (int r = 1; r < ours.Rows(); ++r)
                for (int c = 1; c < ours.Cols(); ++c) {
                    const std::string theirs = static_cast<size_t>(r - 1) < rows.size() &&
                                                       static_cast<size_t>(c - 1) < rows[r - 1].size()
                                                   ? rows[r - 1][c - 1]
                                                   : std::string();
                    const CellValue v = CellValueAt(ours, r, c);
                    const std::string where =
                        w.label + " " + std::to_string(i) + " " + std::to_string(r) + "," + std::to_string(c);
                    if (v.kind == CellValue::Kind::Number) {
                        const double d = std::strtod(theirs.c_str(), nullptr);
                        EXPECT_NEAR(d, v.number, 1e-9 * std::max(1.0, std::fabs(v.number)))
                            << where << " " << theirs;
                    } else {
                        EXPECT_EQ(theirs, v.text) << where;
                    }
                }
        }
    }
}

} // namespace
} // namespace wd
