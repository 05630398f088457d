// An enciphered shared file (records, analytics) seen as its stored lines. Every line keeps its
// stored bytes; a line that deciphers to a record of the file also carries its plain text. Writers
// change or add plain lines and re-encipher only those, so another installation's lines and damaged
// lines are written back byte for byte.
#pragma once

#include "platform/files/locked_file.h"
#include "shared/line_cipher.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wd {

struct StoredLine {
    std::string stored;
    std::optional<std::string> plain; // set for records of this file
};

// False for text with control bytes: what another privacy code or a damaged line deciphers to.
bool IsPrintableText(std::string_view plain);

// Decides whether a deciphered line is a record of the file.
using RecordTest = std::function<bool(std::string_view plain)>;

// Each line of content as StoredLines::Load splits it.
void ForEachStoredLine(std::string_view content, const std::function<void(std::string_view stored)> &take);
// The plain text of content's records in file order, as StoredLines::Load finds them, for a reader
// that writes nothing back.
std::vector<std::string> OwnRecords(std::string_view content, std::string_view privacyCode,
                                    const RecordTest &isRecord);

class StoredLines {
public:
    // salts may be null for a reader that changes nothing. breaks: where the file's readers end a
    // line; a changed line that would break there is refused (see Refused).
    StoredLines(std::string_view privacyCode, SaltSource *salts, LineBreaks breaks = LineBreaks::CrLfNul)
        : key_(privacyCode), salts_(salts), breaks_(breaks) {}

    // Splits at LF (a CR before it belongs to the terminator); a CR inside a line stays in it.
    void Load(std::string_view content, const RecordTest &isRecord);
    // Lines joined by CR LF with a final CR LF.
    std::string Text() const;

    std::vector<StoredLine> &Lines() { return lines_; }
    const std::vector<StoredLine> &Lines() const { return lines_; }
    // Replaces the plain text of record i and enciphers it anew. False, and nothing changed, when
    // every salt leaves a byte where the file's readers would end the line.
    bool SetPlain(size_t i, std::string plain);
    // Inserts a record before position i (Lines().size() appends); false as SetPlain.
    bool InsertPlain(size_t i, std::string plain);
    // Inserts a record before the first record that sorts after it (ignoring case); an equal
    // record (ignoring case) already there leaves the file unchanged. True when inserted.
    bool InsertSorted(std::string plain);
    void Erase(size_t i);
    // Plain lines that SetPlain, InsertPlain or InsertSorted refused, oldest first.
    const std::vector<std::string> &Refused() const { return refused_; }

private:
    std::optional<std::string> Encipher(const std::string &plain);

    std::string key_;
    SaltSource *salts_;
    LineBreaks breaks_;
    std::vector<StoredLine> lines_;
    std::vector<std::string> refused_;
};

// The plain text of a file's records (read without the lock: writers replace files whole), in
// file order or sorted; empty when the file is missing or unreadable.
StringList LoadOwnLines(const std::string &path, std::string_view privacyCode, const RecordTest &isRecord,
                        bool sorted);

// wd::LockedUpdate, with a read or write that failed tried again until the wait is used up. A
// lock that stays held gives LockTimeout at once (the wait is spent inside the lock attempt).
UpdateResult UpdateSharedFile(const std::string &path, std::chrono::milliseconds wait,
                              const FileChange &change);
bool UpdateSucceeded(UpdateResult result);
const char *UpdateResultText(UpdateResult result);

} // namespace wd
