// A document's time store as ReadProps reads it, in the timer and in the viewer, with the purge
// settings the first byte picks. The input is the store's plain lines, enciphered here so that
// they reach the parser (or, with bit 16, the stored bytes as they are).
#include "fuzz_input.h"

#include "platform/settings/string_list.h"
#include "platform/text/text.h"
#include "platform/time/clock.h"
#include "shared/time_store.h"

#include <cstdlib>
#include <unistd.h>

namespace {

// One store in memory: the input.
class InputStore final : public wd::StreamStore {
public:
    explicit InputStore(std::string bytes) : bytes_(std::move(bytes)) {}
    std::optional<std::string> Read(const std::string &) override { return bytes_; }
    uint64_t StoredBytes(const std::string &) override { return bytes_.size(); }
    bool Update(const std::string &, const Change &change) override {
        if (auto next = change(bytes_))
            bytes_ = *next;
        return true;
    }

private:
    std::string bytes_;
};

// ReadProps reads only beside an existing document: one empty file for the whole run.
const std::string &DocumentPath() {
    static const std::string path = [] {
        char folder[] = "/tmp/wendrake-fuzz-XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        std::string doc = std::string(folder) + "/plan.dwg";
        FILE *f = std::fopen(doc.c_str(), "w");
        if (!f)
            std::abort();
        std::fputs("drawing", f);
        std::fclose(f);
        return doc;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    wd::fuzz::Input input(data, size);
    wd::FrozenClock clock(46091.5);
    wd::CommonState common(input.options & 1 ? wd::ProgramKind::Viewer : wd::ProgramKind::Timer, clock);
    common.settings.PrivacyCode = "Pq83-fuzz";
    common.settings.LinePrefix = "Pq83-fuzzWD4_";
    common.settings.Log_PurgePrevious = common.settings.View_PurgePrevious = input.options & 2;
    common.settings.ComparePath = input.options & 4;
    common.settings.Log_AlwaysPurge = common.settings.View_AlwaysPurge = input.options & 8;
    common.CurrentUser = "Ann";
    std::string bytes = input.Part(0);
    if (!(input.options & 16)) {
        wd::StringList lines;
        lines.SetText(bytes);
        wd::FixedSaltSource salts({1234567, 7654321});
        wd::EncipherLines(lines, common.settings.PrivacyCode, salts);
        bytes = wd::JoinLines(lines.Lines(), "\r\n");
    }
    InputStore store(bytes);
    wd::DocCache cache;
    wd::ReadProps(common, store, cache, DocumentPath());
    return 0;
}
