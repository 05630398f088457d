// One stream in an OLE2 compound file (the container of .xls files), through libgsf.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wd {

// The compound file's bytes holding one stream; nullopt when libgsf fails.
std::optional<std::string> MakeOle2File(const std::string &streamName, std::string_view streamBytes);

struct Ole2Stream {
    std::string name; // as found in the file
    std::string bytes;
};
// The first stream of the root whose name equals one of names (ignoring case), read whole;
// nullopt for anything that is no compound file, lacks the stream or holds more than maxBytes.
std::optional<Ole2Stream> ReadOle2Stream(std::string_view fileBytes, const std::vector<std::string> &names,
                                         size_t maxBytes);

} // namespace wd
