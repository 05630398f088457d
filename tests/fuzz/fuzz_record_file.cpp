// A shared record file as StoredLines loads it: the lines are kept byte for byte, so writing the
// loaded lines and loading them again gives the same lines. Part 0 is the file, part 1 the
// privacy code; with bit 1 the file's lines are enciphered with it first, to reach the records.
#include "fuzz_input.h"

#include "platform/settings/string_list.h"
#include "shared/record_file.h"
#include "shared/records.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    wd::fuzz::Input input(data, size);
    const std::string key = input.Part(1);
    std::string content = input.Part(0);
    wd::FixedSaltSource salts({1234567});
    if (input.options & 1) {
        wd::StringList lines;
        lines.SetText(content);
        content.clear();
        for (const auto &line : lines.Lines())
            content += wd::EncipherNewLine(line, key, salts, wd::LineBreaks::Lf) + "\r\n";
    }
    const auto kind = static_cast<wd::RecordKind>((input.options >> 1) % 3);
    auto isRecord = [kind](std::string_view plain) { return wd::IsRecordLine(kind, plain); };
    wd::StoredLines file(key, &salts, wd::RecordFileBreaks(kind));
    file.Load(content, isRecord);
    wd::StoredLines again(key, nullptr);
    again.Load(file.Text(), isRecord);
    if (again.Lines().size() != file.Lines().size())
        std::abort();
    for (size_t i = 0; i < file.Lines().size(); ++i)
        if (again.Lines()[i].stored != file.Lines()[i].stored ||
            again.Lines()[i].plain != file.Lines()[i].plain)
            std::abort();
    // A record added is read back, or refused.
    if (file.InsertSorted("Ann|Layout|rev B|46091|9:05 AM|01:25:00") && kind == wd::RecordKind::Task) {
        again.Load(file.Text(), isRecord);
        bool found = false;
        for (const auto &line : again.Lines())
            found |= line.plain == std::optional<std::string>("Ann|Layout|rev B|46091|9:05 AM|01:25:00");
        if (!found)
            std::abort();
    }
    return 0;
}
