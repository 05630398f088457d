/*
 * Reads and rewrites files of enciphered lines. SplitStoredLines cuts the content at LF, and each
 * piece is deciphered with the privacy code and kept as a record only when the caller's test
 * accepts it. StoredLines holds every line, foreign or not, so Text writes undeciphered lines back
 * byte for byte while edits re-encipher only the changed ones. Shared files are changed through
 * UpdateSharedFile, which opens the folder and retries LockedUpdate until its deadline.
 */
#include "shared/record_file.h"

#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/text/text.h"
#include "shared/analytics_lines.h"
#include "shared/records.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace wd {

// Any byte below space, or DEL, fails. Bytes from 0x80 up pass, and empty text counts as
// printable.
bool IsPrintableText(std::string_view plain) {
    for (char c : plain) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            return false;
    }
    return true;
}

namespace {

// Splits at LF; a CR before it belongs to the terminator.
template <typename Take> void SplitStoredLines(std::string_view content, Take &&take) {
    // For example, "a\r\nb\n\nc" gives "a", "b", "" and "c". A final LF adds no empty line, and
    // empty content never calls take.
    size_t start = 0;
    while (start < content.size()) {
        size_t lf = content.find('\n', start);
        size_t end = lf == std::string_view::npos ? content.size() : lf;
        size_t bodyEnd =
            (lf != std::string_view::npos && end > start && content[end - 1] == '\r') ? end - 1 : end;
        take(content.substr(start, bodyEnd - start));
        if (lf == std::string_view::npos)
            break;
        start = lf + 1;
    }
}

} // namespace

void ForEachStoredLine(std::string_view content, const std::function<void(std::string_view stored)> &take) {
    SplitStoredLines(content, take);
}

void StoredLines::Load(std::string_view content, const RecordTest &isRecord) {
    lines_.clear();
    ForEachStoredLine(content, [&](std::string_view stored) {
        // Every line is kept, with plain set only when it deciphers with key_ and isRecord accepts
        // it, so lines of another key survive Text unchanged.
        StoredLine line{std::string(stored), std::nullopt};
        if (auto plain = DecipherOwnLine(line.stored, key_); plain && isRecord(*plain))
            line.plain = std::move(*plain);
        lines_.push_back(std::move(line));
    });
}

std::vector<std::string> OwnRecords(std::string_view content, std::string_view privacyCode,
                                    const RecordTest &isRecord) {
    std::vector<std::string> records;
    std::string plain; // one buffer for every line; only records are copied out
    // Applies the same filter as Load, but keeps no stored lines and copies out only the accepted
    // plains.
    SplitStoredLines(content, [&](std::string_view stored) {
        if (DecipherOwnLineInto(stored, privacyCode, plain) && isRecord(plain))
            records.push_back(plain);
    });
    return records;
}

std::string StoredLines::Text() const {
    std::string out;
    size_t size = 0;
    for (const auto &l : lines_)
        size += l.stored.size() + 2;
    out.reserve(size);
    for (const auto &l : lines_) {
        out += l.stored;
        out += "\r\n";
    }
    return out;
}

std::optional<std::string> StoredLines::Encipher(const std::string &plain) {
    // A null salt source marks a read-only file, as LoadOwnLines opens it.
    if (!salts_)
        throw std::logic_error("record file opened for reading only");
    std::string stored = EncipherNewLine(plain, key_, *salts_, breaks_);
    if (LineSurvives(stored, breaks_))
        return stored;
    // Even the best salt left a byte that the reader at breaks_ would split on. The plain is kept
    // in refused_, and the caller's line is left as it was.
    refused_.push_back(plain);
    return std::nullopt;
}

bool StoredLines::SetPlain(size_t i, std::string plain) {
    StoredLine &line = lines_.at(i);
    auto stored = Encipher(plain);
    if (!stored)
        return false;
    line.stored = std::move(*stored);
    line.plain = std::move(plain);
    return true;
}

bool StoredLines::InsertPlain(size_t i, std::string plain) {
    auto stored = Encipher(plain);
    if (!stored)
        return false;
    StoredLine line{std::move(*stored), std::move(plain)};
    // An index past the end appends.
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(std::min(i, lines_.size())), std::move(line));
    return true;
}

bool StoredLines::InsertSorted(std::string plain) {
    size_t at = lines_.size();
    // The whole list is scanned even after the spot is found, so a text equal by CompareText
    // anywhere refuses the insert; lines without plain are skipped. For example, with rows "a",
    // foreign, "c" and a new "b", at becomes 2, just before "c".
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (!lines_[i].plain)
            continue;
        int c = CompareText(*lines_[i].plain, plain);
        if (c == 0)
            return false;
        if (c > 0 && at == lines_.size())
            at = i;
    }
    return InsertPlain(at, std::move(plain));
}

void StoredLines::Erase(size_t i) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
}

StringList LoadOwnLines(const std::string &path, std::string_view privacyCode, const RecordTest &isRecord,
                        bool sorted) {
    StringList result(sorted);
    auto content = ReadFileBytes(path);
    if (!content)
        return result;
    // With no salt source the file is only read here, and a missing or unreadable file gives an
    // empty list.
    StoredLines file(privacyCode, nullptr);
    file.Load(*content, isRecord);
    for (const auto &line : file.Lines())
        if (line.plain)
            result.Add(*line.plain);
    return result;
}

bool UpdateSucceeded(UpdateResult result) {
    return result == UpdateResult::Written || result == UpdateResult::Unchanged;
}

const char *UpdateResultText(UpdateResult result) {
    switch (result) {
    case UpdateResult::Written:
        return "written";
    case UpdateResult::Unchanged:
        return "unchanged";
    case UpdateResult::LockTimeout:
        return "lock held by another program";
    case UpdateResult::ReadFailed:
        return "could not be read";
    case UpdateResult::WriteFailed:
        return "could not be written";
    }
    // This is reached only for a value outside the named results.
    return "failed";
}

namespace {

// The folder of a shared file. The common folder is the one the settings name (links on the way
// are the administrator's); the "Session Log" and "Analytics" folders inside it are made when
// missing, with the team's group write, and never followed when a link stands in their place.
// A missing common folder (an unmounted share) is never made.
std::optional<OpenFolder> OpenSharedFileFolder(const std::string &folderPath) {
    // Only the two shared subfolders go through the common folder; any other folder is opened as
    // named.
    const std::string sub = ExtractFileName(folderPath);
    if (sub != kSessionLogFolder && sub != kAnalyticsFolder)
        return OpenFolder::Open(folderPath);
    auto common = OpenFolder::Open(ExtractFileDir(folderPath));
    if (!common)
        return std::nullopt;
    return common->Sub(sub, true);
}

} // namespace

UpdateResult UpdateSharedFile(const std::string &path, std::chrono::milliseconds wait,
                              const FileChange &change) {
    using namespace std::chrono;
    // A folder that cannot be opened fails at once, without waiting.
    auto folder = OpenSharedFileFolder(ExtractFileDir(path));
    if (!folder)
        return UpdateResult::WriteFailed;
    const std::string name = ExtractFileName(path);
    const auto deadline = steady_clock::now() + wait;
    for (;;) {
        auto remaining = duration_cast<milliseconds>(deadline - steady_clock::now());
        // The remaining time, never negative, is what LockedUpdate may spend waiting for the lock.
        UpdateResult result = LockedUpdate(*folder, name, std::max(remaining, milliseconds(0)), change);
        // A lock timeout ends the loop, since the wait was already spent inside LockedUpdate; read
        // and write failures are retried.
        if (UpdateSucceeded(result) || result == UpdateResult::LockTimeout)
            return result;
        remaining = duration_cast<milliseconds>(deadline - steady_clock::now());
        if (remaining <= milliseconds(0))
            return result;
        // Retries come at most every 50 ms until the deadline, and then the last failure is
        // returned. For example, a 120 ms wait with steady failures tries at about 0, 50, 100 and
        // 120 ms.
        std::this_thread::sleep_for(std::min(remaining, milliseconds(50)));
    }
}

} // namespace wd
