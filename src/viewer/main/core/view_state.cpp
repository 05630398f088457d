/*
 * Stores named view states, each with a selected path, checked paths and expanded paths, as text.
 * The text is a header line followed by kind|value lines, with each value percent-escaped so it
 * holds no bar or line break. WriteViewStates and ReadViewStates convert between ViewStates and
 * that text. SaveViewStates and LoadViewStates add an atomic private write and a size-limited
 * read.
 */
#include "viewer/main/core/view_state.h"

#include "platform/files/file_utils.h"
#include "platform/text/text.h"

namespace wd {

namespace {

// Length of the valid UTF-8 sequence at s[i], 0 when the byte starts none.
size_t Utf8SequenceAt(std::string_view s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    size_t len = 0;
    // The second byte's allowed range narrows after E0, ED, F0 and F4 leads, which rejects
    // overlong forms, surrogate code points and values above U+10FFFF. C0, C1 and F5 and above
    // never start a sequence, and E2 82 AC gives 3.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF)
        len = 2;
    else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        lo = b == 0xE0 ? 0xA0 : 0x80;
        hi = b == 0xED ? 0x9F : 0xBF;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        lo = b == 0xF0 ? 0x90 : 0x80;
        hi = b == 0xF4 ? 0x8F : 0xBF;
    } else
        return 0;
    // A sequence cut off by the end of the string is invalid.
    if (i + len > s.size())
        return 0;
    if (byte(i + 1) < lo || byte(i + 1) > hi)
        return 0;
    for (size_t k = 2; k < len; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    return len;
}

void AppendEscaped(std::string &out, unsigned char b) {
    static const char hex[] = "0123456789ABCDEF";
    // '|' becomes "%7C" and '%' becomes "%25".
    out += '%';
    out += hex[b >> 4];
    out += hex[b & 15];
}

struct Kind {
    const char *name;
    enum { View, Selected, Checked, Expanded } what;
};
// These are the names the reader accepts before the bar; lines with other names are skipped.
constexpr Kind kKinds[] = {{"view", Kind::View},
                           {"selected", Kind::Selected},
                           {"checked", Kind::Checked},
                           {"expanded", Kind::Expanded}};

} // namespace

std::string EncodeViewField(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size();) {
        const auto b = static_cast<unsigned char>(raw[i]);
        if (b < 0x80) {
            // Control bytes, DEL, '%' and '|' are escaped so an encoded value cannot split a line
            // or its kind|value pair. Other ASCII is copied as is.
            if (b < 0x20 || b == 0x7F || b == '%' || b == '|')
                AppendEscaped(out, b);
            else
                out += static_cast<char>(b);
            ++i;
            continue;
        }
        const size_t len = Utf8SequenceAt(raw, i);
        // A byte that starts no valid UTF-8 sequence is escaped alone and scanning resumes at the
        // next byte, so arbitrary bytes survive a round trip.
        if (len == 0) {
            AppendEscaped(out, b);
            ++i;
        } else {
            out.append(raw.substr(i, len));
            i += len;
        }
    }
    return out;
}

bool DecodeViewField(std::string_view field, std::string &raw) {
    raw.clear();
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            raw += field[i];
            continue;
        }
        // A '%' needs two hex digits after it, so "%4" at the end fails.
        if (field.size() - i < 3)
            return false;
        const int hi = HexDigitValue(field[i + 1]), lo = HexDigitValue(field[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        // Any escaped byte is accepted, including ones the encoder would have left plain.
        raw += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

std::string WriteViewStates(const ViewStates &views) {
    std::string out(kViewStateHeader);
    out += '\n';
    const auto line = [&out](const char *kind, const std::string &value) {
        out += kind;
        out += '|';
        out += EncodeViewField(value);
        out += '\n';
    };
    for (const auto &[name, view] : views) {
        line("view", name);
        // An empty selection writes no line and reads back as empty.
        if (!view.selected.empty())
            line("selected", view.selected);
        for (const std::string &path : view.checked)
            line("checked", path);
        for (const std::string &path : view.expanded)
            line("expanded", path);
    }
    return out;
}

bool ReadViewStates(std::string_view text, ViewStates &out) {
    out.clear();
    const std::vector<std::string> lines = SplitLines(text);
    if (lines.empty() || lines.front() != kViewStateHeader)
        return false;
    ViewState *current = nullptr;
    std::string value;
    for (size_t n = 1; n < lines.size(); ++n) {
        const std::string &l = lines[n];
        if (l.empty())
            continue;
        const size_t bar = l.find('|');
        // The value is decoded before its kind is checked, so even a line of unknown kind fails
        // the whole read on a bad escape. Any failure leaves out empty.
        if (bar == std::string::npos || !DecodeViewField(std::string_view(l).substr(bar + 1), value)) {
            out.clear();
            return false;
        }
        const std::string_view kindName = std::string_view(l).substr(0, bar);
        const Kind *kind = nullptr;
        for (const Kind &k : kKinds)
            if (kindName == k.name)
                kind = &k;
        if (!kind)
            continue;
        if (kind->what == Kind::View) {
            // out[value] creates the view or returns an existing one, so repeated view lines with
            // the same name add to one entry.
            current = &out[value];
            continue;
        }
        // A selected, checked or expanded line before any view line makes the text invalid.
        if (!current) {
            out.clear();
            return false;
        }
        if (kind->what == Kind::Selected)
            current->selected = value;
        else if (kind->what == Kind::Checked)
            current->checked.push_back(value);
        else
            current->expanded.push_back(value);
    }
    return true;
}

bool SaveViewStates(const std::string &path, const ViewStates &views) {
    return WriteFileAtomic(path, WriteViewStates(views), FileAccess::Private);
}

bool LoadViewStates(const std::string &path, ViewStates &out) {
    out.clear();
    // A view state is small; a bigger file is not one of ours (and is not read whole).
    constexpr size_t kLimit = 64u << 20;
    // Reading kLimit + 1 bytes is enough to tell a file over 64 MiB from one exactly at the limit.
    const std::optional<std::string> bytes = ReadFileBytes(path, kLimit + 1);
    return bytes && bytes->size() <= kLimit && ReadViewStates(*bytes, out);
}

} // namespace wd
