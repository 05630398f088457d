/*
 * Turns a Workbook into a BIFF5 or BIFF8 workbook stream: a globals substream, then one substream
 * per sheet. StreamWriter first walks every written cell to claim palette slots and number the
 * fonts and XFs. It then builds each sheet's records, which also fill the BIFF8 shared-string
 * table, and only after that writes the globals. The globals are written twice, first to learn
 * their length, so each BOUNDSHEET offset points at its sheet. BiffWorkbookStream writes only when
 * CheckWorkbookForXls finds nothing the version cannot hold.
 */
#include "components/biff_writer.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace wd {

namespace {

constexpr int kFirstCellXf = 16;   // 0..14 style XFs, 15 the default cell XF
constexpr int kNumberFormat = 164; // our one number format's index
constexpr int kFirstOwnFont = 6;   // 0..3 and 5 are the default font (index 4 does not exist)
// Written as a font's colour index when the font has no colour of its own (kNoCellColor).
constexpr uint16_t kAutoColor = 0x7FFF;

// Bounds both the cell references EncodeFormula accepts and the sheet height CheckWorkbookForXls
// allows.
int RowLimit(BiffVersion v) {
    return v == BiffVersion::Biff8 ? 65536 : 16384;
}

// A record is its 16-bit id, its 16-bit data length, then the data, so callers must keep data
// short enough for that length field.
void Record(std::string &out, uint16_t id, std::string_view data) {
    Put16(out, id);
    Put16(out, static_cast<unsigned>(data.size()));
    out.append(data);
}

// Text of a record in the file's character set.
std::string NameBytes(BiffVersion v, std::string_view utf8) {
    return v == BiffVersion::Biff5 ? Utf8ToCp1252(utf8) : std::string(utf8);
}

// A single character above 0xFF makes the whole string UTF-16; otherwise every character is stored
// in one byte.
bool NeedsWideChars(const std::u16string &u) {
    return std::any_of(u.begin(), u.end(), [](char16_t c) { return c > 0xFF; });
}

// Characters after the flags byte: one byte each when all fit, else UTF-16.
void PutChars(std::string &out, const std::u16string &u, bool wide) {
    for (char16_t c : u)
        wide ? Put16(out, c) : Put8(out, c);
}

// BIFF8 string with an 8-bit (cchBytes 1) or 16-bit length.
void PutUnicode(std::string &out, std::string_view utf8, int cchBytes) {
    // The length counts UTF-16 units, not UTF-8 bytes, and the flags byte is 1 for wide characters
    // and 0 for one-byte characters.
    const std::u16string u = Utf8ToUtf16(utf8);
    const bool wide = NeedsWideChars(u);
    cchBytes == 1 ? Put8(out, u.size()) : Put16(out, u.size());
    Put8(out, wide ? 1 : 0);
    PutChars(out, u, wide);
}

// Map key for a cell font; the defaulted comparison gives std::map its ordering, so equal keys
// share one FONT record.
struct FontKey {
    int size;
    uint32_t color;
    bool bold;
    auto operator<=>(const FontKey &) const = default;
};
// Everything that decides a cell's XF; cells with equal looks share one XF record.
struct Look {
    int font;
    int format;
    bool hidden;
    uint32_t fill;
    CellAlign align;
    auto operator<=>(const Look &) const = default;
};

// Palette slots from the last one down to slot 16 can be overwritten by the workbook's own
// colours; slots below 16 keep their default colours. All colours must be claimed before Index is
// used, because Index searches the final table.
class Palette {
public:
    Palette() : colors_(DefaultBiffPalette()) {}
    // Claims the colours in order of first use; a colour not in the palette takes a slot from the end.
    void Claim(uint32_t color) {
        // Once next_ falls below 16, further new colours are not stored; Index then gives them the
        // nearest colour instead.
        if (color == kNoCellColor || Find(color) >= 0 || next_ < 16)
            return;
        // The top byte is dropped, so colours are stored and compared as 24-bit RGB.
        colors_[next_--] = color & 0xFFFFFF;
        changed_ = true;
    }
    int Index(uint32_t color) const {
        if (color == kNoCellColor)
            return -1;
        const int exact = Find(color);
        if (exact >= 0)
            return exact + biff::kPaletteFirst;
        // No exact match: the nearest colour by squared distance summed over the three 8-bit
        // channels wins, and on a tie the lower slot is kept. For example, 0x0000FE is at distance
        // 1 from 0x0000FF.
        int best = 0;
        long bestDistance = -1;
        for (int i = 0; i < biff::kPaletteSize; ++i) {
            long d = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const long a = (color >> shift) & 0xFF, b = (colors_[i] >> shift) & 0xFF;
                d += (a - b) * (a - b);
            }
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        return best + biff::kPaletteFirst;
    }
    bool Changed() const { return changed_; }
    const std::array<uint32_t, biff::kPaletteSize> &Colors() const { return colors_; }

private:
    int Find(uint32_t color) const {
        for (int i = 0; i < biff::kPaletteSize; ++i)
            if (colors_[i] == (color & 0xFFFFFF))
                return i;
        return -1;
    }
    std::array<uint32_t, biff::kPaletteSize> colors_;
    int next_ = biff::kPaletteSize - 1;
    bool changed_ = false;
};

// Which SUM, if any, takes each token's result directly as an argument.
std::vector<bool> DirectSumArguments(const FormulaTokens &tokens) {
    std::vector<bool> direct(tokens.size(), false);
    std::vector<size_t> st;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const FormulaToken &t = tokens[i];
        size_t takes = 0;
        switch (t.op) {
        case FormulaOp::Number:
        case FormulaOp::Ref:
        case FormulaOp::Area:
            break;
        case FormulaOp::Neg:
        case FormulaOp::Paren:
            takes = 1;
            break;
        case FormulaOp::Sum:
            takes = static_cast<size_t>(t.args);
            break;
        default:
            takes = 2;
        }
        // Clamping keeps an operator with too few operands on the stack from popping past its
        // bottom.
        takes = std::min(takes, st.size());
        for (size_t k = st.size() - takes; k < st.size(); ++k)
            direct[st[k]] = t.op == FormulaOp::Sum;
        st.resize(st.size() - takes);
        st.push_back(i);
    }
    return direct;
}

// Our tokens as the file's parsed expression; nullopt when a reference lies outside the version's grid.
std::optional<std::string> EncodeFormula(const FormulaTokens &tokens, BiffVersion v) {
    if (!FormulaIsSound(tokens))
        return std::nullopt;
    const std::vector<bool> direct = DirectSumArguments(tokens);
    const bool b8 = v == BiffVersion::Biff8;
    auto fits = [&](int row, int col) { return row >= 1 && row <= RowLimit(v) && col >= 1 && col <= 256; };
    std::string out;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const FormulaToken &t = tokens[i];
        switch (t.op) {
        case FormulaOp::Number:
            // A whole number from 0 to 65535 is stored as a 2-byte integer constant. Anything
            // else, such as 2.5, -1 or 70000, is stored as an 8-byte double.
            if (t.number >= 0 && t.number <= 65535 && t.number == static_cast<int>(t.number)) {
                Put8(out, 0x1E);
                Put16(out, static_cast<unsigned>(t.number));
            } else {
                Put8(out, 0x1F);
                PutDouble(out, t.number);
            }
            break;
        case FormulaOp::Ref:
            if (!fits(t.row, t.col))
                return std::nullopt;
            // Reference class as SUM's argument, value class elsewhere; relative flags as typed.
            Put8(out, direct[i] ? 0x24 : 0x44);
            // BIFF8 stores a 16-bit row and a 16-bit column carrying the relative flags. BIFF5
            // puts the flags on the row and stores the column in one byte. Both store indices
            // counted from 0.
            if (b8) {
                Put16(out, t.row - 1);
                Put16(out, (t.col - 1) | 0xC000);
            } else {
                Put16(out, (t.row - 1) | 0xC000);
                Put8(out, t.col - 1);
            }
            break;
        case FormulaOp::Area:
            if (!fits(t.row, t.col) || !fits(t.row2, t.col2))
                return std::nullopt;
            Put8(out, direct[i] ? 0x25 : 0x45);
            if (b8) {
                Put16(out, t.row - 1);
                Put16(out, t.row2 - 1);
                Put16(out, (t.col - 1) | 0xC000);
                Put16(out, (t.col2 - 1) | 0xC000);
            } else {
                Put16(out, (t.row - 1) | 0xC000);
                Put16(out, (t.row2 - 1) | 0xC000);
                Put8(out, t.col - 1);
                Put8(out, t.col2 - 1);
            }
            break;
        case FormulaOp::Add:
        case FormulaOp::Sub:
        case FormulaOp::Mul:
        case FormulaOp::Div:
            // This relies on Add, Sub, Mul and Div being consecutive in FormulaOp and in that
            // order, giving codes 0x03 to 0x06.
            Put8(out, 0x03 + static_cast<int>(t.op) - static_cast<int>(FormulaOp::Add));
            break;
        case FormulaOp::Neg:
            Put8(out, 0x13);
            break;
        case FormulaOp::Paren:
            Put8(out, 0x15);
            break;
        case FormulaOp::Sum:
            // The variable-argument function token is followed by its argument count and the
            // function's Excel number.
            Put8(out, 0x42);
            Put8(out, t.args);
            Put16(out, static_cast<uint16_t>(FormulaFuncOf(t.func).excelNumber));
            break;
        }
    }
    return out;
}

// BIFF8 shared strings: the SST record and its CONTINUE records. A string's characters may
// break into the next record, which then starts with a flags byte; its header never breaks.
class SharedStrings {
public:
    // Every call counts toward the total. A repeated string returns the index it got on its first
    // Add. strings_ points at the map's keys, which stay in place as the map grows, so strings are
    // written in first-use order.
    uint32_t Add(const std::string &s) {
        ++total_;
        auto [it, added] = index_.try_emplace(s, static_cast<uint32_t>(strings_.size()));
        if (added)
            strings_.push_back(&it->first);
        return it->second;
    }
    // The first record starts with the total count and the unique count, then the strings follow
    // in index order.
    void Write(std::string &out) const {
        std::vector<std::string> records(1);
        Put32(records[0], total_);
        Put32(records[0], static_cast<uint32_t>(strings_.size()));
        for (const std::string *s : strings_) {
            const std::u16string u = Utf8ToUtf16(*s);
            const bool wide = NeedsWideChars(u);
            const size_t unit = wide ? 2 : 1;
            // A new record is started when the 3-byte header plus one character would not fit, so
            // a header is never split from its first character.
            if (records.back().size() + 3 + unit > biff::kMaxRecordData)
                records.emplace_back();
            Put16(records.back(), u.size());
            Put8(records.back(), wide ? 1 : 0);
            for (char16_t c : u) {
                if (records.back().size() + unit > biff::kMaxRecordData) {
                    records.emplace_back();
                    Put8(records.back(), wide ? 1 : 0);
                }
                wide ? Put16(records.back(), c) : Put8(records.back(), c);
            }
        }
        for (size_t i = 0; i < records.size(); ++i)
            Record(out, i == 0 ? biff::kSst : biff::kContinue, records[i]);
    }

private:
    uint32_t total_ = 0;
    std::map<std::string, uint32_t> index_;
    std::vector<const std::string *> strings_;
};

// Write must be called only once per writer, because CollectLooks and Sheet add to the palette,
// font, XF and string tables.
class StreamWriter {
public:
    StreamWriter(const Workbook &wb, BiffVersion v, std::string_view numberFormat)
        : wb_(wb), v_(v), b8_(v == BiffVersion::Biff8), numberFormat_(numberFormat) {}

    std::string Write() {
        CollectLooks();
        std::vector<std::string> sheets;
        for (const WbSheet &s : wb_.sheets)
            sheets.push_back(Sheet(s, &s == &wb_.Active()));
        // The globals hold each sheet's offset: write them once to learn their size.
        std::vector<uint32_t> offsets(sheets.size(), 0);
        // Each offset is a fixed 4-byte field, so the zero placeholders give the globals' final
        // size. Each sheet then starts where the previous one ends, counting from the end of the
        // globals.
        const size_t globalsSize = Globals(offsets).size();
        uint32_t at = static_cast<uint32_t>(globalsSize);
        for (size_t i = 0; i < sheets.size(); ++i) {
            offsets[i] = at;
            at += static_cast<uint32_t>(sheets[i].size());
        }
        std::string out = Globals(offsets);
        for (const std::string &s : sheets)
            out += s;
        return out;
    }

private:
    // The first pass claims fill and font colours in cell order across all sheets. The second pass
    // numbers fonts and XFs, so every index exists before Globals writes them. Cell's later XfOf
    // calls therefore only look up existing entries.
    void CollectLooks() {
        for (const WbSheet &s : wb_.sheets)
            for (int r = 1; r < s.Rows(); ++r)
                for (int c = 1; c < s.Cols(); ++c) {
                    const WbCell &cell = *s.Find(r, c);
                    if (!Written(s, r, c))
                        continue;
                    palette_.Claim(cell.color);
                    palette_.Claim(cell.fontColor);
                }
        for (const WbSheet &s : wb_.sheets)
            for (int r = 1; r < s.Rows(); ++r)
                for (int c = 1; c < s.Cols(); ++c)
                    if (Written(s, r, c))
                        XfOf(*s.Find(r, c));
    }

    // Cells with a value, and empty cells with a fill (a report row's colour runs across it),
    // within the version's bounds.
    bool Written(const WbSheet &s, int r, int c) const {
        const WbCell &cell = *s.Find(r, c);
        if (cell.kind != CellKind::Empty)
            return true;
        // An empty cell is written only if it has a fill and lies within 256 columns and the
        // version's row limit. Non-empty cells are not bounds-checked here, because
        // CheckWorkbookForXls rejects sheets used beyond those limits.
        return cell.color != kNoCellColor && c <= 256 && r <= RowLimit(v_);
    }

    int XfOf(const WbCell &cell) {
        int font = 0;
        // A cell with no size, colour or boldness uses the default font 0. Otherwise a missing
        // size means 10 pt, and new fonts are numbered from 6 in first-use order.
        if (cell.fontSize > 0 || cell.fontColor != kNoCellColor || cell.bold) {
            const FontKey key{cell.fontSize > 0 ? cell.fontSize : 10, cell.fontColor, cell.bold};
            auto [it, added] = fonts_.try_emplace(key, kFirstOwnFont + static_cast<int>(fonts_.size()));
            if (added)
                fontOrder_.push_back(key);
            font = it->second;
        }
        // Every non-text kind, including empty and formula cells, gets the custom number format;
        // formula cells are marked hidden.
        const bool numeric = cell.kind != CellKind::Text;
        const Look look{font, numeric ? kNumberFormat : 0, cell.kind == CellKind::Formula, cell.color,
                        cell.align};
        // A look with nothing set maps to the default cell XF 15. Other looks are numbered from 16
        // in first-use order, so the first bold number cell gets XF 16 with font 6.
        if (look == Look{0, 0, false, kNoCellColor, CellAlign::Default})
            return 15;
        auto [it, added] = looks_.try_emplace(look, kFirstCellXf + static_cast<int>(looks_.size()));
        if (added)
            lookOrder_.push_back(look);
        return it->second;
    }

    std::string Bof(uint16_t type) const {
        std::string d;
        // The version word is 0x0600 for BIFF8 and 0x0500 for BIFF5. The type is 0x0005 for the
        // globals and 0x0010 for a worksheet.
        Put16(d, b8_ ? 0x0600 : 0x0500);
        Put16(d, type);
        Put16(d, 0x0DBB);
        Put16(d, 0x07CC);
        if (b8_) {
            Put32(d, 0);
            Put32(d, 0x06);
        }
        return d;
    }

    std::string Font(int sizePt, uint32_t color, bool bold) const {
        std::string d;
        // Height is in twentieths of a point, so 10 pt is written as 200. Weight is 700 when bold,
        // 400 otherwise.
        Put16(d, sizePt * 20);
        Put16(d, 0);
        const int icv = palette_.Index(color);
        Put16(d, icv < 0 ? kAutoColor : icv);
        Put16(d, bold ? 700 : 400);
        Put16(d, 0);
        Put8(d, 0);
        Put8(d, 0);
        Put8(d, 0);
        Put8(d, 0);
        if (b8_) {
            PutUnicode(d, "Arial", 1);
        } else {
            Put8(d, 5);
            d += "Arial";
        }
        return d;
    }

    std::string Xf(int font, int format, uint16_t flags, uint32_t fill, CellAlign align, bool style) const {
        std::string d;
        Put16(d, font);
        Put16(d, format);
        Put16(d, flags);
        // Without a fill the pattern is 0 and the foreground index is 64. With a fill the pattern
        // is solid (1) and the foreground is the palette index. BIFF8 and BIFF5 pack pattern and
        // colours into different words, as the two branches show.
        const int icv = palette_.Index(fill);
        const unsigned fore = icv < 0 ? 64 : icv;
        const unsigned pattern = icv < 0 ? 0 : 1;
        Put8(d, static_cast<unsigned>(align) | 0x20);
        if (b8_) {
            Put8(d, 0);
            Put8(d, 0);
            // Style XFs leave these attribute bits clear, and cell XFs set them.
            Put8(d, style ? 0 : 0xFC);
            Put32(d, 0);
            Put32(d, pattern << 26);
            Put16(d, fore | 65 << 7);
        } else {
            Put8(d, style ? 0 : 0xFC);
            Put32(d, fore | 65 << 7 | pattern << 16);
            Put32(d, 0);
        }
        return d;
    }

    std::string Globals(const std::vector<uint32_t> &offsets) const {
        std::string out;
        Record(out, biff::kBof, Bof(0x0005));
        std::string d;
        // BIFF8 declares UTF-16 (1200) because its strings are Unicode; BIFF5 declares
        // Windows-1252 (1252), which NameBytes and the label code convert to.
        Put16(d, b8_ ? 1200 : 1252);
        Record(out, biff::kCodePage, d);
        d.clear();
        for (unsigned v : {0u, 0u, 0x3000u, 0x2000u, 0x38u})
            Put16(d, v);
        Put16(d, wb_.active);
        Put16(d, 0);
        Put16(d, 1);
        Put16(d, 0x258);
        Record(out, biff::kWindow1, d);
        d.clear();
        Put16(d, 0);
        Record(out, biff::kDateMode, d);
        // Five copies of the default font fill indices 0 to 4. Readers skip index 4, so the first
        // own font has index 6.
        for (int i = 0; i < 5; ++i)
            Record(out, biff::kFont, Font(10, kNoCellColor, false));
        for (const FontKey &f : fontOrder_)
            Record(out, biff::kFont, Font(f.size, f.color, f.bold));
        d.clear();
        Put16(d, kNumberFormat);
        if (b8_) {
            PutUnicode(d, numberFormat_, 2);
        } else {
            Put8(d, numberFormat_.size());
            d += numberFormat_;
        }
        Record(out, biff::kFormat, d);
        // Fifteen style XFs (0 to 14), then the default cell XF 15, then the looks from 16. This
        // order must match kFirstCellXf and the 15 returned by XfOf.
        for (int i = 0; i < 15; ++i)
            Record(out, biff::kXf, Xf(0, 0, 0xFFF5, kNoCellColor, CellAlign::Default, true));
        Record(out, biff::kXf, Xf(0, 0, 0x0001, kNoCellColor, CellAlign::Default, false));
        for (const Look &l : lookOrder_)
            Record(out, biff::kXf, Xf(l.font, l.format, l.hidden ? 0x0003 : 0x0001, l.fill, l.align, false));
        // A PALETTE record is written only when Claim replaced a default slot.
        if (palette_.Changed()) {
            d.clear();
            Put16(d, biff::kPaletteSize);
            for (uint32_t c : palette_.Colors())
                Put32(d, c & 0xFFFFFF);
            Record(out, biff::kPalette, d);
        }
        for (size_t i = 0; i < wb_.sheets.size(); ++i) {
            d.clear();
            // The sheet's stream offset, taken from Write's second pass; zeros on the first pass.
            Put32(d, offsets[i]);
            Put16(d, 0);
            if (b8_) {
                PutUnicode(d, wb_.sheets[i].name, 1);
            } else {
                const std::string name = NameBytes(v_, wb_.sheets[i].name);
                Put8(d, name.size());
                d += name;
            }
            Record(out, biff::kBoundSheet, d);
        }
        // Only BIFF8 uses the shared-string table; BIFF5 text cells carry their text in LABEL
        // records.
        if (b8_)
            sst_.Write(out);
        Record(out, biff::kEof, {});
        return out;
    }

    std::string Sheet(const WbSheet &s, bool active) {
        std::string cells;
        int firstRow = -1, lastRow = -1, firstCol = -1, lastCol = -1;
        // Indexed by the column counted from 1, so index 0 is unused. The size is at least 1.
        std::vector<int> widths(std::max(s.Cols(), 1), 0);
        for (int r = 1; r < s.Rows(); ++r)
            for (int c = 1; c < s.Cols(); ++c) {
                const WbCell &cell = *s.Find(r, c);
                if (!Written(s, r, c))
                    continue;
                // Bounds are kept counted from 0 for DIMENSIONS. For cells in rows 2 to 5,
                // firstRow is 1 and the written last row is 5, one past the last used row.
                firstRow = firstRow < 0 ? r - 1 : std::min(firstRow, r - 1);
                lastRow = std::max(lastRow, r - 1);
                firstCol = firstCol < 0 ? c - 1 : std::min(firstCol, c - 1);
                lastCol = std::max(lastCol, c - 1);
                widths[c] = std::max(widths[c], CellShownWidth(s, r, c, numberFormat_));
                Cell(cells, s, r, c, cell);
            }
        std::string out;
        Record(out, biff::kBof, Bof(0x0010));
        for (int c = 1; c < s.Cols() && c <= 256; ++c) {
            if (widths[c] == 0)
                continue;
            std::string d;
            Put16(d, c - 1);
            Put16(d, c - 1);
            // Width is in 1/256 of a character: the shown width plus 2, clamped to 8..255. A shown
            // width of 10 gives 12 * 256 = 3072.
            Put16(d, std::clamp(widths[c] + 2, 8, 255) * 256);
            Put16(d, 15);
            Put16(d, 0);
            b8_ ? Put16(d, 0) : Put8(d, 0);
            Record(out, biff::kColInfo, d);
        }
        std::string d;
        if (b8_) {
            // For a sheet with no written cells all bounds stay at -1, so both the first and the
            // one-past-last values come out as 0.
            Put32(d, std::max(firstRow, 0));
            Put32(d, lastRow + 1);
        } else {
            Put16(d, std::max(firstRow, 0));
            Put16(d, lastRow + 1);
        }
        Put16(d, std::max(firstCol, 0));
        Put16(d, lastCol + 1);
        Put16(d, 0);
        Record(out, biff::kDimensions, d);
        out += cells;
        d.clear();
        // Every sheet gets the same base display flags, and the active sheet also sets the
        // selected and shown bits (0x0600).
        Put16(d, 0x00B6 | (active ? 0x0600 : 0));
        Put16(d, 0);
        Put16(d, 0);
        if (b8_) {
            Put16(d, 64);
            Put16(d, 0);
            Put16(d, 0);
            Put16(d, 0);
            Put32(d, 0);
        } else {
            Put32(d, 0);
        }
        Record(out, biff::kWindow2, d);
        Record(out, biff::kEof, {});
        return out;
    }

    void Cell(std::string &out, const WbSheet &s, int r, int c, const WbCell &cell) {
        std::string d;
        Put16(d, r - 1);
        Put16(d, c - 1);
        // The XF was already numbered by CollectLooks, so this only looks it up.
        Put16(d, XfOf(cell));
        switch (cell.kind) {
        case CellKind::Number:
            PutDouble(d, cell.number);
            Record(out, biff::kNumber, d);
            break;
        case CellKind::Text:
            if (b8_) {
                Put32(d, sst_.Add(cell.text));
                Record(out, biff::kLabelSst, d);
            } else {
                // An Excel 5 cell holds at most 255 characters.
                const std::string bytes = Utf8ToCp1252(cell.text).substr(0, 255);
                Put16(d, bytes.size());
                d += bytes;
                Record(out, biff::kLabel, d);
            }
            break;
        case CellKind::Formula: {
            const CellValue &v = cell.value;
            std::string stringRecord;
            // The cached result takes 8 bytes. A number is stored as a double. Any other kind ends
            // in 0xFFFF and uses the first byte as its type: 0 for text, 2 for an error (whose
            // code follows), 3 for an empty result.
            if (v.kind == CellValue::Kind::Number) {
                PutDouble(d, v.number);
            } else if (v.kind == CellValue::Kind::Error) {
                for (unsigned b :
                     {2u, 0u, static_cast<unsigned>(BiffErrorCode(v.text)), 0u, 0u, 0u, 0xFFu, 0xFFu})
                    Put8(d, b);
            } else if (v.kind == CellValue::Kind::Text) {
                for (unsigned b : {0u, 0u, 0u, 0u, 0u, 0u, 0xFFu, 0xFFu})
                    Put8(d, b);
                if (b8_) {
                    // The 255 limit cuts the UTF-8 text before it is converted.
                    PutUnicode(stringRecord, v.text.substr(0, 255), 2);
                } else {
                    const std::string bytes = Utf8ToCp1252(v.text).substr(0, 255);
                    Put16(stringRecord, bytes.size());
                    stringRecord += bytes;
                }
            } else {
                for (unsigned b : {3u, 0u, 0u, 0u, 0u, 0u, 0xFFu, 0xFFu})
                    Put8(d, b);
            }
            Put16(d, 0);
            Put32(d, 0);
            // An unencodable formula gets an empty expression. BiffWorkbookStream rejects such
            // workbooks beforehand, so an empty expression comes only from formulas FormulaIsSound
            // turns down there as well.
            const std::string rgce = EncodeFormula(cell.formula, v_).value_or(std::string());
            Put16(d, rgce.size());
            d += rgce;
            Record(out, biff::kFormula, d);
            // A STRING record follows exactly when the cached result is text, even an empty one.
            if (!stringRecord.empty() || v.kind == CellValue::Kind::Text)
                Record(out, biff::kString, stringRecord);
            break;
        }
        case CellKind::Empty: // only its look
            Record(out, biff::kBlank, d);
            break;
        }
        (void)s;
    }

    const Workbook &wb_;
    BiffVersion v_;
    bool b8_;
    std::string numberFormat_;
    Palette palette_;
    std::map<FontKey, int> fonts_;
    std::vector<FontKey> fontOrder_;
    std::map<Look, int> looks_;
    std::vector<Look> lookOrder_;
    mutable SharedStrings sst_;
};

// Sheet names are compared case-insensitively through QString, so "Data" and "DATA" count as the
// same name.
bool SameSheetName(const std::string &a, const std::string &b) {
    return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
               .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())), Qt::CaseInsensitive) ==
           0;
}

} // namespace

std::string XlsStreamName(BiffVersion version) {
    return version == BiffVersion::Biff8 ? "Workbook" : "Book";
}

// Returns the first problem as a message, or an empty string when the workbook can be written, for
// example: Sheet "Data": more than 16384 rows. For BIFF5, names go through Windows-1252 and back
// before the name and duplicate checks. Characters that cannot be held are then reported only when
// SheetNameProblem finds a problem with the converted name.
std::string CheckWorkbookForXls(const Workbook &wb, BiffVersion version) {
    if (wb.sheets.empty())
        return "The workbook has no sheet";
    for (size_t i = 0; i < wb.sheets.size(); ++i) {
        const WbSheet &s = wb.sheets[i];
        const std::string quoted = "Sheet \"" + s.name + "\": ";
        const std::string name = version == BiffVersion::Biff5 ? Cp1252ToUtf8(Utf8ToCp1252(s.name)) : s.name;
        if (const std::string problem = SheetNameProblem(name); !problem.empty())
            return quoted + (name != s.name ? "the name has characters Excel 5 cannot hold" : problem);
        for (size_t j = 0; j < i; ++j)
            if (SameSheetName(name, version == BiffVersion::Biff5
                                        ? Cp1252ToUtf8(Utf8ToCp1252(wb.sheets[j].name))
                                        : wb.sheets[j].name))
                return quoted + "another sheet has the same name";
        if (s.LastUsedCol() > 256)
            return quoted + "more than 256 columns";
        if (s.LastUsedRow() > RowLimit(version))
            return quoted + "more than " + std::to_string(RowLimit(version)) + " rows";
        for (int r = 1; r < s.Rows(); ++r)
            for (int c = 1; c < s.Cols(); ++c) {
                const WbCell &cell = *s.Find(r, c);
                if (cell.kind != CellKind::Formula)
                    continue;
                const std::optional<std::string> rgce = EncodeFormula(cell.formula, version);
                // Formulas whose encoded expression exceeds 1800 bytes are refused along with
                // those EncodeFormula rejects.
                if (!rgce || rgce->size() > 1800)
                    return quoted + "the formula in " + ColumnLetters(c) + std::to_string(r) +
                           " does not fit the file";
            }
    }
    return {};
}

// Returns nullopt whenever CheckWorkbookForXls reports a problem, without saying which one; call
// that function directly to get the message.
std::optional<std::string> BiffWorkbookStream(const Workbook &wb, BiffVersion version,
                                              std::string_view numberFormat) {
    if (!CheckWorkbookForXls(wb, version).empty())
        return std::nullopt;
    return StreamWriter(wb, version, numberFormat).Write();
}

} // namespace wd
