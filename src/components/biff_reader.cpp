#include "components/biff_reader.h"

#include "components/biff_format.h"
#include "components/ole2_container.h"

#include <array>
#include <cmath>
#include <cstring>
#include <map>

namespace wd {

namespace {

struct Rec {
    uint16_t id = 0;
    std::string_view data;
};

// Records of one substream, from a BOF at offset to its EOF.
std::optional<std::vector<Rec>> Substream(std::string_view s, size_t offset) {
    std::vector<Rec> out;
    while (offset + 4 <= s.size()) {
        const uint16_t id = static_cast<uint16_t>(Get16(s, offset));
        const size_t len = Get16(s, offset + 2);
        if (offset + 4 + len > s.size())
            return std::nullopt;
        out.push_back({id, s.substr(offset + 4, len)});
        offset += 4 + len;
        if (out.size() == 1 && id != biff::kBof)
            return std::nullopt;
        if (id == biff::kEof)
            return out;
    }
    return std::nullopt; // no EOF
}

// Reads a BIFF8 string that may continue in later records; each continuation of its characters
// starts with a new flags byte.
class Segments {
public:
    explicit Segments(std::vector<std::string_view> segs) : segs_(std::move(segs)) {}
    bool AtEnd() {
        SkipEmpty();
        return seg_ >= segs_.size();
    }
    bool Bytes(size_t n, std::string &out) {
        while (n > 0) {
            SkipEmpty();
            if (seg_ >= segs_.size())
                return false;
            const size_t take = std::min(n, segs_[seg_].size() - pos_);
            out.append(segs_[seg_].substr(pos_, take));
            pos_ += take;
            n -= take;
        }
        return true;
    }
    bool Skip(size_t n) {
        std::string sink;
        return Bytes(n, sink);
    }
    bool Unicode(size_t cchBytes, std::string &utf8) {
        std::string head;
        if (!Bytes(cchBytes + 1, head))
            return false;
        size_t cch = cchBytes == 1 ? Get8(head, 0) : Get16(head, 0);
        const unsigned flags = Get8(head, cchBytes);
        std::string extra;
        size_t runs = 0, ext = 0;
        if (flags & 0x08) {
            if (!Bytes(2, extra))
                return false;
            runs = Get16(extra, 0);
        }
        if (flags & 0x04) {
            extra.clear();
            if (!Bytes(4, extra))
                return false;
            ext = Get32(extra, 0);
        }
        bool wide = flags & 0x01;
        std::u16string u;
        bool first = true;
        while (cch > 0) {
            SkipEmpty();
            if (seg_ >= segs_.size())
                return false;
            if (!first && pos_ == 0) { // characters go on in the next record
                wide = Get8(segs_[seg_], 0) & 0x01;
                pos_ = 1;
                continue;
            }
            first = false;
            const size_t unit = wide ? 2 : 1;
            const size_t avail = (segs_[seg_].size() - pos_) / unit;
            if (avail == 0)
                return false;
            const size_t take = std::min(cch, avail);
            for (size_t i = 0; i < take; ++i)
                u.push_back(static_cast<char16_t>(wide ? Get16(segs_[seg_], pos_ + 2 * i)
                                                       : Get8(segs_[seg_], pos_ + i)));
            pos_ += take * unit;
            cch -= take;
            if (cch > 0 && pos_ == segs_[seg_].size()) {
                ++seg_;
                pos_ = 0;
            }
        }
        utf8 = Utf16ToUtf8(u);
        return Skip(runs * 4) && Skip(ext);
    }

private:
    void SkipEmpty() {
        while (seg_ < segs_.size() && pos_ >= segs_[seg_].size()) {
            ++seg_;
            pos_ = 0;
        }
    }
    std::vector<std::string_view> segs_;
    size_t seg_ = 0, pos_ = 0;
};

bool ReadUnicode(std::string_view data, size_t at, size_t cchBytes, std::string &out) {
    if (at > data.size())
        return false;
    return Segments({data.substr(at)}).Unicode(cchBytes, out);
}

struct XfInfo {
    int font = 0;
    bool hidden = false;
    uint32_t fill = kNoCellColor;
    CellAlign align = CellAlign::Default;
};
struct FontInfo {
    int size = 10;
    unsigned colorIndex = 0x7FFF; // the system's text colour: none of our own
    bool bold = false;
};

double RkValue(uint32_t rk) {
    double v = 0;
    if (rk & 0x02) {
        v = static_cast<int32_t>(rk) >> 2;
    } else {
        const uint64_t bits = uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 0x01) ? v / 100 : v;
}

// The file's parsed expression as our tokens; nullopt for anything outside our grammar.
std::optional<FormulaTokens> DecodeFormula(std::string_view p, bool b8) {
    FormulaTokens out;
    size_t i = 0;
    auto need = [&](size_t n) { return i + n <= p.size(); };
    while (i < p.size()) {
        const unsigned ptg = Get8(p, i++);
        const unsigned base = ptg < 0x20 ? ptg : (ptg & 0x1F) | 0x20;
        FormulaToken t;
        switch (base) {
        case 0x03:
        case 0x04:
        case 0x05:
        case 0x06:
            t.op = static_cast<FormulaOp>(static_cast<int>(FormulaOp::Add) + ptg - 0x03);
            break;
        case 0x12: // unary plus
            continue;
        case 0x13:
            t.op = FormulaOp::Neg;
            break;
        case 0x15:
            t.op = FormulaOp::Paren;
            break;
        case 0x19: { // attribute: a one-argument SUM, or nothing to compute
            if (!need(3))
                return std::nullopt;
            const unsigned grbit = Get8(p, i);
            i += 3;
            if (grbit & 0x04)
                return std::nullopt; // CHOOSE
            if (!(grbit & 0x10))
                continue;
            t.op = FormulaOp::Sum;
            t.args = 1;
            break;
        }
        case 0x1E:
            if (!need(2))
                return std::nullopt;
            t.number = Get16(p, i);
            i += 2;
            break;
        case 0x1F:
            if (!need(8))
                return std::nullopt;
            t.number = GetDouble(p, i);
            i += 8;
            if (!std::isfinite(t.number))
                return std::nullopt;
            break;
        case 0x22: { // a function with a variable argument count: the known ones only
            if (!need(3))
                return std::nullopt;
            t.op = FormulaOp::Sum;
            t.args = static_cast<int>(Get8(p, i));
            const std::optional<FormulaFuncInfo> f = FormulaFuncNumbered(Get16(p, i + 1) & 0x7FFF);
            if (!f)
                return std::nullopt;
            t.func = f->func;
            i += 3;
            break;
        }
        case 0x24:
            t.op = FormulaOp::Ref;
            if (b8) {
                if (!need(4))
                    return std::nullopt;
                t.row = static_cast<int>(Get16(p, i)) + 1;
                t.col = static_cast<int>(Get16(p, i + 2) & 0x3FFF) + 1;
                i += 4;
            } else {
                if (!need(3))
                    return std::nullopt;
                t.row = static_cast<int>(Get16(p, i) & 0x3FFF) + 1;
                t.col = static_cast<int>(Get8(p, i + 2)) + 1;
                i += 3;
            }
            break;
        case 0x25:
            t.op = FormulaOp::Area;
            if (b8) {
                if (!need(8))
                    return std::nullopt;
                t.row = static_cast<int>(Get16(p, i)) + 1;
                t.row2 = static_cast<int>(Get16(p, i + 2)) + 1;
                t.col = static_cast<int>(Get16(p, i + 4) & 0x3FFF) + 1;
                t.col2 = static_cast<int>(Get16(p, i + 6) & 0x3FFF) + 1;
                i += 8;
            } else {
                if (!need(6))
                    return std::nullopt;
                t.row = static_cast<int>(Get16(p, i) & 0x3FFF) + 1;
                t.row2 = static_cast<int>(Get16(p, i + 2) & 0x3FFF) + 1;
                t.col = static_cast<int>(Get8(p, i + 4)) + 1;
                t.col2 = static_cast<int>(Get8(p, i + 5)) + 1;
                i += 6;
            }
            if (t.row > t.row2 || t.col > t.col2)
                return std::nullopt;
            break;
        default:
            return std::nullopt;
        }
        if ((t.op == FormulaOp::Ref || t.op == FormulaOp::Area) &&
            (t.col > kFormulaMaxCol || t.col2 > kFormulaMaxCol))
            return std::nullopt;
        out.push_back(t);
    }
    if (!FormulaIsSound(out))
        return std::nullopt;
    return out;
}

class BookReader {
public:
    explicit BookReader(std::string_view s) : s_(s) {}

    std::optional<Workbook> Read() {
        const std::optional<std::vector<Rec>> globals = Substream(s_, 0);
        if (!globals || globals->front().data.size() < 4)
            return std::nullopt;
        const unsigned vers = Get16(globals->front().data, 0);
        if (vers != 0x0600 && vers != 0x0500)
            return std::nullopt;
        b8_ = vers == 0x0600;
        struct Bound {
            uint32_t offset;
            std::string name;
        };
        std::vector<Bound> bound;
        for (size_t i = 0; i < globals->size(); ++i) {
            const Rec &r = (*globals)[i];
            const std::string_view d = r.data;
            switch (r.id) {
            case biff::kFilePass:
                return std::nullopt; // encrypted
            case biff::kFont:
                if (d.size() < 14)
                    return std::nullopt;
                // The colour index is resolved once the palette, which comes later, is read.
                fonts_.push_back(
                    {static_cast<int>(std::lround(Get16(d, 0) / 20.0)), Get16(d, 4), Get16(d, 6) >= 700});
                if (fonts_.size() == 4)
                    fonts_.push_back({}); // index 4 does not exist
                break;
            case biff::kXf:
                if (d.size() < (b8_ ? 20u : 16u))
                    return std::nullopt;
                xfRaw_.push_back(d);
                break;
            case biff::kPalette: {
                if (d.size() < 2)
                    return std::nullopt;
                const size_t n = Get16(d, 0);
                if (n > biff::kPaletteSize || d.size() < 2 + 4 * n)
                    return std::nullopt;
                for (size_t k = 0; k < n; ++k)
                    palette_[k] = Get32(d, 2 + 4 * k) & 0xFFFFFF;
                break;
            }
            case biff::kBoundSheet: {
                if (d.size() < 7)
                    return std::nullopt;
                Bound b{Get32(d, 0), {}};
                const unsigned type = Get8(d, 5);
                if (b8_) {
                    if (!ReadUnicode(d, 6, 1, b.name))
                        return std::nullopt;
                } else {
                    const size_t n = Get8(d, 6);
                    if (d.size() < 7 + n)
                        return std::nullopt;
                    b.name = Cp1252ToUtf8(d.substr(7, n));
                }
                if (type == 0)
                    bound.push_back(std::move(b));
                break;
            }
            case biff::kSst: {
                std::vector<std::string_view> segs{d};
                while (i + 1 < globals->size() && (*globals)[i + 1].id == biff::kContinue)
                    segs.push_back((*globals)[++i].data);
                if (d.size() < 8)
                    return std::nullopt;
                Segments reader(std::move(segs));
                if (!reader.Skip(8))
                    return std::nullopt;
                const uint32_t unique = Get32(d, 4);
                while (sst_.size() < unique && !reader.AtEnd()) {
                    std::string text;
                    if (!reader.Unicode(2, text))
                        return std::nullopt;
                    sst_.push_back(std::move(text));
                }
                break;
            }
            default:
                break;
            }
        }
        for (std::string_view raw : xfRaw_)
            xfs_.push_back(Xf(raw));
        Workbook wb;
        for (const Bound &b : bound) {
            std::optional<WbSheet> sheet = Sheet(b.offset, b.name);
            if (!sheet)
                return std::nullopt;
            wb.sheets.push_back(std::move(*sheet));
        }
        return wb;
    }

private:
    uint32_t Color(unsigned icv, bool fill) const {
        static const uint32_t fixed[8] = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00,
                                          0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00};
        uint32_t c = kNoCellColor;
        if (icv < 8)
            c = fixed[icv];
        else if (icv < 8 + biff::kPaletteSize)
            c = palette_[icv - 8];
        // A black fill shows white.
        if (fill && c == 0)
            c = 0xFFFFFF;
        return c;
    }

    XfInfo Xf(std::string_view d) const {
        XfInfo x;
        x.font = static_cast<int>(Get16(d, 0));
        x.hidden = Get16(d, 4) & 0x02;
        const unsigned alc = Get8(d, 6) & 0x07;
        x.align = alc >= 1 && alc <= 3 ? static_cast<CellAlign>(alc) : CellAlign::Default;
        unsigned pattern = 0, fore = 64;
        if (b8_) {
            pattern = Get32(d, 14) >> 26;
            fore = Get16(d, 18) & 0x7F;
        } else {
            pattern = (Get32(d, 8) >> 16) & 0x3F;
            fore = Get32(d, 8) & 0x7F;
        }
        if (pattern != 0)
            x.fill = Color(fore, true);
        return x;
    }

    void ApplyLook(WbCell &cell, unsigned ixfe) const {
        if (ixfe >= xfs_.size())
            return;
        const XfInfo &x = xfs_[ixfe];
        cell.color = x.fill;
        cell.align = x.align;
        if (x.font >= 0 && static_cast<size_t>(x.font) < fonts_.size()) {
            const FontInfo &f = fonts_[x.font];
            cell.fontSize = f.size;
            cell.fontColor = Color(f.colorIndex, false);
            cell.bold = f.bold;
        }
    }

    struct Placed {
        int row, col;
        WbCell cell;
    };

    bool Place(std::vector<Placed> &cells, unsigned rw, unsigned col, unsigned ixfe, WbCell cell) {
        if (col > 255 || rw > 65535)
            return true; // outside any sheet Excel writes: left out
        if (++cellCount_ > kMaxXlsCells)
            return false;
        ApplyLook(cell, ixfe);
        cells.push_back({static_cast<int>(rw) + 1, static_cast<int>(col) + 1, std::move(cell)});
        return true;
    }

    std::optional<WbSheet> Sheet(uint32_t offset, const std::string &name) {
        const std::optional<std::vector<Rec>> recs = Substream(s_, offset);
        if (!recs || recs->front().data.size() < 4 || Get16(recs->front().data, 2) != 0x0010)
            return std::nullopt;
        std::vector<Placed> cells;
        std::map<int, int> widths;
        // Substreams may overlap only as far as the stream's own size allows in all.
        for (const Rec &r : *recs)
            parsedBytes_ += r.data.size() + 4;
        if (parsedBytes_ > 2 * s_.size() + 4096)
            return std::nullopt;
        // The cell whose formula's text result a STRING record brings (a shared or array formula
        // record may stand between them).
        constexpr size_t kNone = static_cast<size_t>(-1);
        size_t pendingString = kNone;
        for (const Rec &r : *recs) {
            const std::string_view d = r.data;
            if (r.id != biff::kString && r.id != biff::kContinue && r.id != 0x04BC && r.id != 0x0221)
                pendingString = kNone;
            const bool cellRecord = r.id == biff::kNumber || r.id == biff::kRk || r.id == biff::kLabelSst ||
                                    r.id == biff::kLabel || r.id == biff::kRString ||
                                    r.id == biff::kBoolErr || r.id == biff::kFormula ||
                                    r.id == biff::kBlank || r.id == biff::kMulRk || r.id == biff::kMulBlank;
            if (cellRecord && d.size() < 6)
                return std::nullopt;
            WbCell cell;
            switch (r.id) {
            case biff::kNumber:
                if (d.size() < 14)
                    return std::nullopt;
                cell.kind = CellKind::Number;
                cell.number = GetDouble(d, 6);
                break;
            case biff::kRk:
                if (d.size() < 10)
                    return std::nullopt;
                cell.kind = CellKind::Number;
                cell.number = RkValue(Get32(d, 6));
                break;
            case biff::kLabelSst: {
                if (d.size() < 10)
                    return std::nullopt;
                const uint32_t k = Get32(d, 6);
                if (k >= sst_.size())
                    return std::nullopt;
                cell.kind = CellKind::Text;
                cell.text = sst_[k];
                break;
            }
            case biff::kLabel:
            case biff::kRString:
                if (d.size() < 8)
                    return std::nullopt;
                cell.kind = CellKind::Text;
                if (b8_) {
                    if (!ReadUnicode(d, 6, 2, cell.text))
                        return std::nullopt;
                } else {
                    const size_t n = Get16(d, 6);
                    if (d.size() < 8 + n)
                        return std::nullopt;
                    cell.text = Cp1252ToUtf8(d.substr(8, n));
                }
                break;
            case biff::kBoolErr:
                if (d.size() < 8)
                    return std::nullopt;
                cell.kind = CellKind::Text;
                cell.text = Get8(d, 7) ? BiffErrorText(static_cast<uint8_t>(Get8(d, 6)))
                                       : (Get8(d, 6) ? "TRUE" : "FALSE");
                break;
            case biff::kFormula: {
                if (d.size() < 22 || d.size() < 22 + Get16(d, 20))
                    return std::nullopt;
                std::optional<FormulaTokens> tokens = DecodeFormula(d.substr(22, Get16(d, 20)), b8_);
                if (tokens) {
                    cell.kind = CellKind::Formula;
                    cell.formula = std::move(*tokens);
                    cell.formulaHidden = true;
                } else if (Get16(d, 12) != 0xFFFF) {
                    cell.kind = CellKind::Number;
                    cell.number = GetDouble(d, 6);
                } else if (Get8(d, 6) == 1) {
                    cell.kind = CellKind::Text;
                    cell.text = Get8(d, 8) ? "TRUE" : "FALSE";
                } else if (Get8(d, 6) == 2) {
                    cell.kind = CellKind::Text;
                    cell.text = BiffErrorText(static_cast<uint8_t>(Get8(d, 8)));
                }
                const bool stringFollows = !tokens && Get16(d, 12) == 0xFFFF && Get8(d, 6) == 0;
                if (!Place(cells, Get16(d, 0), Get16(d, 2), Get16(d, 4), std::move(cell)))
                    return std::nullopt;
                if (stringFollows && Get16(d, 2) <= 255 && Get16(d, 0) <= 65535)
                    pendingString = cells.size() - 1;
                continue;
            }
            case biff::kString:
                if (pendingString != kNone) {
                    std::string text;
                    if (b8_ ? !ReadUnicode(d, 0, 2, text) : (d.size() < 2 || d.size() < 2 + Get16(d, 0)))
                        return std::nullopt;
                    if (!b8_)
                        text = Cp1252ToUtf8(d.substr(2, Get16(d, 0)));
                    WbCell &target = cells[pendingString].cell;
                    target.kind = text.empty() ? CellKind::Empty : CellKind::Text;
                    target.text = std::move(text);
                    pendingString = kNone;
                }
                continue;
            case biff::kBlank:
                break;
            case biff::kMulRk:
            case biff::kMulBlank: {
                const size_t each = r.id == biff::kMulRk ? 6 : 2;
                if (d.size() < 6 || (d.size() - 6) % each != 0)
                    return std::nullopt;
                const size_t n = (d.size() - 6) / each;
                for (size_t k = 0; k < n; ++k) {
                    WbCell c;
                    if (r.id == biff::kMulRk) {
                        c.kind = CellKind::Number;
                        c.number = RkValue(Get32(d, 4 + k * 6 + 2));
                    }
                    if (!Place(cells, Get16(d, 0), Get16(d, 2) + static_cast<unsigned>(k),
                               Get16(d, 4 + k * each), std::move(c)))
                        return std::nullopt;
                }
                continue;
            }
            case biff::kColInfo:
                if (d.size() < 10)
                    return std::nullopt;
                for (unsigned c = Get16(d, 0); c <= std::min(Get16(d, 2), 255u); ++c)
                    widths[static_cast<int>(c) + 1] = static_cast<int>(Get16(d, 4) / 256);
                continue;
            default:
                continue;
            }
            if (cellRecord && !Place(cells, Get16(d, 0), Get16(d, 2), Get16(d, 4), std::move(cell)))
                return std::nullopt;
        }
        int lastRow = 0, lastCol = 0;
        for (const Placed &p : cells) {
            lastRow = std::max(lastRow, p.row);
            lastCol = std::max(lastCol, p.col);
        }
        // The pane later grows each sheet by a row and a column per column (AddOpenedSheets); count that too.
        denseCells_ += static_cast<size_t>(lastRow + 1 + lastCol) * static_cast<size_t>(2 * lastCol + 1);
        if (denseCells_ > kMaxXlsCells)
            return std::nullopt;
        WbSheet sheet(name, lastRow + 1, lastCol + 1);
        for (Placed &p : cells)
            sheet.At(p.row, p.col) = std::move(p.cell);
        for (auto [c, w] : widths)
            if (c <= lastCol)
                sheet.colWidths[c] = w;
        Recalculate(sheet);
        return sheet;
    }

    std::string_view s_;
    bool b8_ = true;
    std::vector<FontInfo> fonts_;
    std::vector<std::string_view> xfRaw_;
    std::vector<XfInfo> xfs_;
    std::array<uint32_t, biff::kPaletteSize> palette_ = DefaultBiffPalette();
    std::vector<std::string> sst_;
    size_t cellCount_ = 0;
    size_t denseCells_ = 0;
    size_t parsedBytes_ = 0;
};

} // namespace

std::optional<Workbook> ReadBiffStream(std::string_view stream) {
    if (stream.size() > kMaxXlsBytes)
        return std::nullopt;
    return BookReader(stream).Read();
}

std::optional<Workbook> ReadXlsBytes(std::string_view fileBytes) {
    if (fileBytes.size() > kMaxXlsBytes)
        return std::nullopt;
    const std::optional<Ole2Stream> stream = ReadOle2Stream(fileBytes, {"Workbook", "Book"}, kMaxXlsBytes);
    if (!stream)
        return std::nullopt;
    return ReadBiffStream(stream->bytes);
}

} // namespace wd
