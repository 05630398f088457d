// The deciphered lines of Tasks.dat, Activity.dat and Sessions.dat as the writers and the viewer's
// parsers take them. Part 0 is a line, part 1 a session record merged into it.
#include "fuzz_input.h"

#include "shared/day_spans.h"
#include "shared/records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    wd::fuzz::Input input(data, size);
    const std::string &line = input.Part(0);
    const int roundUp = input.options % 61;
    for (auto kind : {wd::RecordKind::Task, wd::RecordKind::Activity, wd::RecordKind::Session})
        wd::IsRecordLine(kind, line);
    wd::ParseTaskLine(line, roundUp);
    wd::ParseActivityLine(line, roundUp);
    wd::ParseSessionDayLine(line);
    wd::NormalizeLogDate(line);
    wd::MergeSessionSpan(line, input.Part(1));
    return 0;
}
