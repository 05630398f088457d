// The day-line parser: spans kept, skipped and extended; users and days cut from both line forms;
// malformed lines never read outside the text.
#include "shared/day_spans.h"
#include "shared/history_line.h"

#include <gtest/gtest.h>

namespace wd {
namespace {

const std::string P = "Pq7WD4_";

struct HistoryCase {
    std::string document;
    std::string line;
    int latency;
    std::string user, dayNo;
    std::vector<std::string> segments;
};

TEST(HistoryLine, DeConstructHistoryCDS) {
    const std::vector<HistoryCase> cases = {
        // a span ending at midnight is skipped, one starting there is kept (the work after
        // midnight); the same start extends the earlier span
        {"",
         "Ann46000=(.0000-.3000)|(.3000-.3500)|(.3000-.4000)|(.5000-.0000)|(.0000-.0000)|",
         0,
         "Ann",
         "46000",
         {"(.0000-.3000)", "(.3000-.4000)"}},
        {"",
         "Ann46000=(.3000-.3500)|(.3000-.3500)|(.4000-.4500)|",
         0,
         "Ann",
         "46000",
         {"(.3000-.3500)", "(.4000-.4500)"}},
        {"", "Ann46000=", 0, "Ann", "46000", {}},
        {"", "Ann46000=(.3000-.3500)", 0, "Ann", "46000", {}}, // no bar: no span
        // a document line is normalized first: with latency 9 two spans 1 s apart join
        {"/p/a.dwg", P + "03?Bob46001=(.3750-.4000)|(.4000-.4167)|", 9, "Bob", "46001", {"(.3750-.4167)"}},
        {"/p/a.dwg",
         P + "03?Bob46001=(.3750-.4000)|(.4000-.4167)|",
         0,
         "Bob",
         "46001",
         {"(.3750-.4000)", "(.4000-.4167)"}},
        // a session line is not normalized and takes its user from the line start
        {"", "Bob46001=(.3750-.4000)|(.4000-.4167)|", 9, "Bob", "46001", {"(.3750-.4000)", "(.4000-.4167)"}},
        // user names holding "?" or "=" split at the first one
        {"", "A?nn46000=(.1000-.2000)|", 0, "nn", "46000", {"(.1000-.2000)"}},
        {"", "Ann46000=x=(.1000-.2000)|", 0, "Ann", "46000", {"x=(.1000-.2000)"}},
        // malformed: no "=", "?" after "=", a day too short, short spans
        {"", "Ann46000(.1000-.2000)|", 0, "", "", {}},
        {"", "46=(.1|?|", 0, "", "46", {"(.1", "?"}},
        {"", "=|||", 0, "", "", {}},
        {"/p/a.dwg", P + "03?=|(.1|", 9, "", "4_03?", {}},
        {"/p/a.dwg", "", 9, "", "", {}},
    };
    for (const HistoryCase &c : cases) {
        THistory h;
        h.Segments = {"old"};
        DeConstructHistoryCDS(c.document, c.line, h, c.latency);
        EXPECT_EQ(h.User, c.user) << c.line;
        EXPECT_EQ(h.DayNo, c.dayNo) << c.line;
        EXPECT_EQ(h.Segments, c.segments) << c.line;
        EXPECT_EQ(h.Document, c.document);
        EXPECT_FALSE(h.Merged);
    }
}

TEST(HistoryLine, CutNextField) {
    std::string_view rest = "(a)|(b)||c";
    std::vector<std::string> fields;
    while (!rest.empty())
        fields.emplace_back(CutNextField(rest));
    EXPECT_EQ(fields, (std::vector<std::string>{"(a)", "(b)", "", "c"}));
}

} // namespace
} // namespace wd
