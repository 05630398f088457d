// The typed key store that stands in for the registry keys of our own programs: one text file
// per key under $XDG_CONFIG_HOME/Ostra/Wendrake/, each value keeping its kind. Written atomically.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wd {

enum class ValueKind { Dword, String, Binary, Bool };

// One key: named values in the order they were first written.
class RegistryKey {
public:
    RegistryKey() = default;
    RegistryKey(std::string path) : path_(std::move(path)) {}

    const std::string &Path() const { return path_; }
    bool ValueExists(std::string_view name) const { return Find(name) != nullptr; }
    std::optional<ValueKind> GetDataType(std::string_view name) const;
    std::vector<std::string> ValueNames() const;

    // Each reader gives nullopt when the value is missing or of a kind it cannot read: integers
    // read Dword and Bool, booleans read Dword and Bool (non-zero is true), doubles read an
    // 8-byte Binary value.
    std::optional<uint32_t> ReadInteger(std::string_view name) const;
    std::optional<bool> ReadBool(std::string_view name) const;
    std::optional<std::string> ReadString(std::string_view name) const;
    std::optional<std::string> ReadBinary(std::string_view name) const;
    std::optional<double> ReadFloat(std::string_view name) const;

    void WriteInteger(std::string_view name, uint32_t value);
    void WriteBool(std::string_view name, bool value);
    void WriteString(std::string_view name, std::string_view value);
    void WriteBinary(std::string_view name, std::string_view bytes);
    void WriteFloat(std::string_view name, double value);
    void DeleteValue(std::string_view name);

    std::string Text() const;
    // False when a line does not parse; the lines before it are kept.
    bool Parse(std::string_view text);
    // Atomic write of the key's file; false on failure.
    bool Save() const;
    // Writes only the values that differ from before (this key as it was read) into the key's
    // file as it is on disk now, under the file's lock: values another program wrote since stay.
    // Nothing is written when no value differs; false on failure.
    bool SaveChanges(const RegistryKey &before) const;

private:
    struct Value {
        std::string name;
        ValueKind kind;
        std::string data; // decimal for Dword/Bool, raw bytes for String and Binary
    };
    const Value *Find(std::string_view name) const;
    void Put(std::string_view name, ValueKind kind, std::string data);

    std::string path_;
    std::vector<Value> values_;
};

class KeyStore {
public:
    // folder empty: XdgConfigHome()/Ostra/Wendrake.
    explicit KeyStore(std::string folder = {});
    const std::string &Folder() const { return folder_; }
    std::string KeyPath(std::string_view keyName) const;
    // The key read-only; nullopt when it does not exist or cannot be read.
    std::optional<RegistryKey> OpenKeyReadOnly(std::string_view keyName) const;
    // The key's current values, or an empty key when it does not exist yet (created by Save).
    RegistryKey OpenKey(std::string_view keyName) const;

private:
    std::string folder_;
};

} // namespace wd
