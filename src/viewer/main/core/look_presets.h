// Look presets of the workbook grid: our own small ini files "<Name>.wdstyle" in the Styles/
// folder beside the program (docs/workbook_files.md), chosen by name only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QTableView;

namespace wd {

inline constexpr const char *kLookPresetExtension = ".wdstyle";

struct LookPreset {
    std::string fontName = "DejaVu Sans";
    int fontSize = 8;
    // "RRGGBB" as written in the file.
    std::string headerColor = "F0F0F0", gridLineColor = "C0C0C0", selectionColor = "3399FF";
};

// Names (without extension) of the presets in folder, sorted.
std::vector<std::string> LookPresetNames(const std::string &folder);
// The preset of that name; nullopt for a name with a path in it or a file that is missing or
// not a regular file. Values that do not read keep their defaults.
std::optional<LookPreset> ReadLookPreset(const std::string &folder, const std::string &name);
void ApplyLookPreset(const LookPreset &preset, QTableView &view);

} // namespace wd
