/*
 * Finds, reads and applies look presets for the workbook grid. LookPresetNames lists the preset
 * files in a folder. ReadLookPreset rejects names that could leave the folder, loads the ini file,
 * and overrides a default only with a valid value. ApplyLookPreset sets a table view's font, row
 * height and colours from a preset.
 */
#include "viewer/main/core/look_presets.h"

#include "components/workbook_grid.h"
#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/settings/ini_file.h"
#include "platform/text/text.h"

#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>

namespace wd {

namespace {
// Exactly six hex digits with no "#". "3399FF" passes, while "#3399FF" and "FFF" fail, and the
// default is kept.
bool IsHexColor(const std::string &s) {
    return s.size() == 6 && std::all_of(s.begin(), s.end(),
                                        [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}
} // namespace

std::vector<std::string> LookPresetNames(const std::string &folder) {
    std::vector<std::string> names;
    for (const std::string &path : FindFilesByMask(folder, kLookPresetExtension)) {
        const std::string file = ExtractFileName(path);
        // "Blue.wdstyle" gives "Blue".
        if (EndsWithText(file, kLookPresetExtension))
            names.push_back(file.substr(0, file.size() - std::string_view(kLookPresetExtension).size()));
    }
    // Byte order, so upper-case names sort before lower-case ones.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<LookPreset> ReadLookPreset(const std::string &folder, const std::string &name) {
    // A slash or a leading dot is refused, so ".." and paths outside the folder can never be read.
    if (name.empty() || name.find('/') != std::string::npos || name.front() == '.')
        return std::nullopt;
    const std::string path = JoinPath(folder, name + kLookPresetExtension);
    if (!IsRegularFile(path))
        return std::nullopt;
    IniFile ini(path);
    if (!ini.Load())
        return std::nullopt;
    LookPreset p;
    p.fontName = ini.ReadString("Grid", "FontName", p.fontName);
    // FontSize=40 reads as 24, and 2 reads as 6.
    p.fontSize =
        static_cast<int>(std::clamp<long long>(ini.ReadInteger("Grid", "FontSize", p.fontSize), 6, 24));
    // Each key is read with its field's current default as the fallback.
    for (auto [key, field] :
         {std::pair{"HeaderColor", &p.headerColor}, std::pair{"GridLineColor", &p.gridLineColor},
          std::pair{"SelectionColor", &p.selectionColor}}) {
        const std::string v = ini.ReadString("Grid", key, *field);
        if (IsHexColor(v))
            *field = v;
    }
    return p;
}

void ApplyLookPreset(const LookPreset &preset, QTableView &view) {
    const QFont font(QString::fromStdString(preset.fontName), preset.fontSize);
    view.setFont(font);
    // Rows as tall as the text needs, never below the grid's own height.
    view.verticalHeader()->setDefaultSectionSize(std::max(kGridRowHeight, QFontMetrics(font).height() + 6));
    // The file stores bare hex, so "#" is added here.
    view.setStyleSheet(QString("QTableView { gridline-color: #%1; selection-background-color: #%2; }"
                               "QHeaderView::section { background-color: #%3; }")
                           .arg(QString::fromStdString(preset.gridLineColor),
                                QString::fromStdString(preset.selectionColor),
                                QString::fromStdString(preset.headerColor)));
}

} // namespace wd
