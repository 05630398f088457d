/*
 * Stores registry-like keys as text files, one per key name in a folder, one value per line as
 * name=kind:data. RegistryKey holds values in insertion order, matches names ignoring case, and
 * converts with Text and Parse. Names and non-binary data are escaped; binary data is written in
 * hex. KeyStore maps a key name to its file and loads it. SaveChanges applies only the values that
 * differ from an earlier snapshot to the file as it is on disk, under a lock, so other values
 * changed on disk meanwhile survive.
 */
#include "platform/settings/key_store.h"

#include "platform/files/file_utils.h"
#include "platform/files/locked_file.h"
#include "platform/files/paths.h"
#include "platform/text/text.h"

#include <cstring>

namespace wd {

namespace {

constexpr std::string_view kHeader = "; Wendrake key store";

std::string_view KindName(ValueKind kind) {
    switch (kind) {
    case ValueKind::Dword:
        return "dword";
    case ValueKind::String:
        return "string";
    case ValueKind::Binary:
        return "binary";
    case ValueKind::Bool:
        return "bool";
    }
    // Reached only for a value outside the four kinds; it is written as string.
    return "string";
}

std::optional<ValueKind> KindFromName(std::string_view name) {
    // The inverse of KindName; an unknown name gives nullopt, which makes Parse fail.
    for (ValueKind k : {ValueKind::Dword, ValueKind::String, ValueKind::Binary, ValueKind::Bool})
        if (KindName(k) == name)
            return k;
    return std::nullopt;
}

// Names and strings may hold any byte; '\\', '=', CR and LF are escaped so one value is one line.
std::string Escape(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '=':
            // '=' becomes "\e" so the first '=' on a line always ends the name: a name a=b is
            // written a\eb.
            out += "\\e";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::optional<std::string> Unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // A trailing lone backslash or an unknown escape fails, so a damaged line is rejected
        // rather than misread.
        if (++i == s.size())
            return std::nullopt;
        switch (s[i]) {
        case '\\':
            out += '\\';
            break;
        case 'e':
            out += '=';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

std::string ToHex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        // High nibble first: byte 0xA7 gives "a7".
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::optional<std::string> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::string out;
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = HexDigitValue(hex[i]), lo = HexDigitValue(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // Each pair is high digit then low: "a7" gives 167.
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

} // namespace

const RegistryKey::Value *RegistryKey::Find(std::string_view name) const {
    // Value names compare ignoring case, as the registry's do.
    for (const Value &v : values_)
        if (SameText(v.name, name))
            return &v;
    return nullptr;
}

void RegistryKey::Put(std::string_view name, ValueKind kind, std::string data) {
    for (Value &v : values_)
        if (SameText(v.name, name)) {
            v.kind = kind;
            v.data = std::move(data);
            return;
        }
    // New names go last, so Text lists values in the order they were first written.
    values_.push_back({std::string(name), kind, std::move(data)});
}

std::optional<ValueKind> RegistryKey::GetDataType(std::string_view name) const {
    const Value *v = Find(name);
    if (!v)
        return std::nullopt;
    return v->kind;
}

std::vector<std::string> RegistryKey::ValueNames() const {
    std::vector<std::string> names;
    for (const Value &v : values_)
        names.push_back(v.name);
    return names;
}

std::optional<uint32_t> RegistryKey::ReadInteger(std::string_view name) const {
    const Value *v = Find(name);
    // Bool values read as integers too, since WriteBool stores "1" or "0".
    if (!v || (v->kind != ValueKind::Dword && v->kind != ValueKind::Bool))
        return std::nullopt;
    long long n = 0;
    // Only 0 to 4294967295 fit a DWORD: "-1" or "4294967296" give nullopt.
    if (!TryStrToInt(v->data, n) || n < 0 || n > 0xFFFFFFFFLL)
        return std::nullopt;
    return static_cast<uint32_t>(n);
}

std::optional<bool> RegistryKey::ReadBool(std::string_view name) const {
    std::optional<uint32_t> n = ReadInteger(name);
    if (!n)
        return std::nullopt;
    return *n != 0;
}

std::optional<std::string> RegistryKey::ReadString(std::string_view name) const {
    const Value *v = Find(name);
    if (!v || v->kind != ValueKind::String)
        return std::nullopt;
    return v->data;
}

std::optional<std::string> RegistryKey::ReadBinary(std::string_view name) const {
    const Value *v = Find(name);
    if (!v || v->kind != ValueKind::Binary)
        return std::nullopt;
    return v->data;
}

std::optional<double> RegistryKey::ReadFloat(std::string_view name) const {
    std::optional<std::string> bytes = ReadBinary(name);
    // The bytes are a double in this machine's byte order, as WriteFloat stores them; any other
    // length gives nullopt.
    if (!bytes || bytes->size() != sizeof(double))
        return std::nullopt;
    double d = 0;
    std::memcpy(&d, bytes->data(), sizeof d);
    return d;
}

void RegistryKey::WriteInteger(std::string_view name, uint32_t value) {
    Put(name, ValueKind::Dword, std::to_string(value));
}

void RegistryKey::WriteBool(std::string_view name, bool value) {
    Put(name, ValueKind::Bool, value ? "1" : "0");
}

void RegistryKey::WriteString(std::string_view name, std::string_view value) {
    Put(name, ValueKind::String, std::string(value));
}

void RegistryKey::WriteBinary(std::string_view name, std::string_view bytes) {
    Put(name, ValueKind::Binary, std::string(bytes));
}

void RegistryKey::WriteFloat(std::string_view name, double value) {
    std::string bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    WriteBinary(name, bytes);
}

void RegistryKey::DeleteValue(std::string_view name) {
    std::erase_if(values_, [&](const Value &v) { return SameText(v.name, name); });
}

std::string RegistryKey::Text() const {
    std::string out(kHeader);
    out += '\n';
    for (const Value &v : values_) {
        out += Escape(v.name);
        out += '=';
        out += KindName(v.kind);
        out += ':';
        // WriteInteger("Size", 5) gives the line "Size=dword:5"; binary bytes "\x01\xff" give
        // "=binary:01ff".
        out += v.kind == ValueKind::Binary ? ToHex(v.data) : Escape(v.data);
        out += '\n';
    }
    return out;
}

bool RegistryKey::Parse(std::string_view text) {
    values_.clear();
    for (const std::string &line : SplitLines(text)) {
        if (line.empty() || line[0] == ';')
            continue;
        size_t eq = line.find('=');
        // The kind ends at the first ':' after the '='. A name may hold ':', since Escape leaves
        // it, and so may the data after the kind.
        size_t colon = eq == std::string::npos ? eq : line.find(':', eq + 1);
        // A line without '=' (npos carries into colon) or without a ':' after it fails the parse;
        // values already read stay in values_.
        if (colon == std::string::npos)
            return false;
        std::optional<std::string> name = Unescape(std::string_view(line).substr(0, eq));
        std::optional<ValueKind> kind = KindFromName(std::string_view(line).substr(eq + 1, colon - eq - 1));
        std::string_view raw = std::string_view(line).substr(colon + 1);
        if (!name || !kind)
            return false;
        std::optional<std::string> data = *kind == ValueKind::Binary ? FromHex(raw) : Unescape(raw);
        if (!data)
            return false;
        // Put merges a name repeated in the file, so the later line wins.
        Put(*name, *kind, std::move(*data));
    }
    return true;
}

bool RegistryKey::Save() const {
    // The key's folder is created before the atomic write.
    if (path_.empty() || !ForceDirectoryPath(ExtractFileDir(path_)))
        return false;
    return WriteFileAtomic(path_, Text());
}

bool RegistryKey::SaveChanges(const RegistryKey &before) const {
    std::vector<const Value *> changed;
    for (const Value &v : values_) {
        const Value *b = before.Find(v.name);
        // A value counts as changed when it is new or its kind or data differ; a name present
        // before but gone now is deleted.
        if (!b || b->kind != v.kind || b->data != v.data)
            changed.push_back(&v);
    }
    std::vector<std::string> deleted;
    for (const Value &b : before.values_)
        if (!Find(b.name))
            deleted.push_back(b.name);
    // Nothing differing means no file access, and it counts as success.
    if (changed.empty() && deleted.empty())
        return true;
    if (path_.empty() || !ForceDirectoryPath(ExtractFileDir(path_)))
        return false;
    const UpdateResult result =
        LockedUpdate(path_, kDefaultLockWait,
                     [&](const std::optional<std::string> &current) -> std::optional<std::string> {
                         // The file is reread inside the lock and only this key's differences are
                         // applied to it, so values another process changed since before are kept.
                         RegistryKey disk(path_);
                         if (current)
                             disk.Parse(*current);
                         for (const Value *v : changed)
                             disk.Put(v->name, v->kind, v->data);
                         for (const std::string &name : deleted)
                             disk.DeleteValue(name);
                         std::string text = disk.Text();
                         // Identical text gives nullopt, meaning no write; an Unchanged result
                         // counts as success.
                         if (current && text == *current)
                             return std::nullopt;
                         return text;
                     });
    return result == UpdateResult::Written || result == UpdateResult::Unchanged;
}

KeyStore::KeyStore(std::string folder) : folder_(std::move(folder)) {
    if (folder_.empty())
        folder_ = JoinPath(JoinPath(XdgConfigHome(), "Ostra"), "Wendrake");
}

std::string KeyStore::KeyPath(std::string_view keyName) const {
    // A key name is one file name; separators in it would leave the store's folder.
    std::string file;
    for (char c : keyName)
        file += (c == '/' || c == '\0') ? '_' : c;
    return JoinPath(folder_, file + ".key");
}

std::optional<RegistryKey> KeyStore::OpenKeyReadOnly(std::string_view keyName) const {
    std::string path = KeyPath(keyName);
    // A missing or non-regular file gives nullopt, and OpenKey then returns an empty key for this
    // path that Save would create.
    if (!IsRegularFile(path))
        return std::nullopt;
    std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes)
        return std::nullopt;
    // The key keeps its path, so Save and SaveChanges write back to this file.
    RegistryKey key(path);
    key.Parse(*bytes);
    return key;
}

RegistryKey KeyStore::OpenKey(std::string_view keyName) const {
    std::optional<RegistryKey> key = OpenKeyReadOnly(keyName);
    return key ? *key : RegistryKey(KeyPath(keyName));
}

} // namespace wd
