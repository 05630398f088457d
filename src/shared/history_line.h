// One user's spans on one day, parsed from a document's day line or a line of Sessions.dat, and
// the span splitter the record parsers share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wd {

struct THistory {
    bool Merged = false;  // set once the reports have gathered the record into a day
    std::string Document; // path of the document the line came from; empty for a session line
    std::string User;
    std::string DayNo;                 // the five digits before "="
    std::vector<std::string> Segments; // "(start-end)", day fractions ".0000"
};

// Parses a day line: prefix + "03?" + user + day + "=" + spans for a document (document not empty;
// the spans are normalized with latency first), or user + day + "=" + spans for a session line.
// Empty spans and spans starting or ending at midnight are skipped, a repeated span is dropped, and a span
// with the start of the last segment extends it. A line without "=" gives no user, day or segment.
void DeConstructHistoryCDS(const std::string &document, std::string_view line, THistory &history,
                           int latency);

} // namespace wd
