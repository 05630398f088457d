/*
 * Console answers for message boxes, and helpers for the file dialogs: DialogNameFilters turns the
 * design's filter text into name filters, and WithDefaultExt adds an extension to a chosen path.
 */
#include "platform/prompter.h"

#include "platform/paths.h"
#include "platform/text.h"

#include <algorithm>
#include <cstdio>

namespace wd {

void ConsolePrompter::ShowMessage(const std::string &caption, const std::string &text, MessageIcon) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

MessageAnswer ConsolePrompter::Ask(const std::string &caption, const std::string &text) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    // Ok is returned whatever the question, so a caller waiting for Yes gets neither Yes nor No.
    return MessageAnswer::Ok;
}

std::string DialogNameFilters(const std::string &filter) {
    const std::vector<std::string> parts = SplitFields(filter, '|');
    std::string out;
    // Parts are read as description and pattern pairs, and an odd last part is ignored. For
    // example, "Text|*.txt;*.log" gives "Text (*.txt *.log)".
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string patterns = parts[i + 1];
        std::replace(patterns.begin(), patterns.end(), ';', ' ');
        std::string entry = parts[i];
        if (entry.find("(" + patterns + ")") == std::string::npos)
            entry += " (" + patterns + ")";
        out += (out.empty() ? "" : ";;") + entry;
    }
    return out;
}

std::string WithDefaultExt(const std::string &path, const std::string &ext) {
    // An existing extension wins. ext works with or without its dot: ("a", "ckl") and ("a",
    // ".ckl") both give "a.ckl".
    if (path.empty() || ext.empty() || !ExtractFileExt(path).empty())
        return path;
    return path + (ext.front() == '.' ? "" : ".") + ext;
}

} // namespace wd
