/*
 * The prompter for runs without a display: both boxes print "caption: text" on standard error, and
 * Ask always answers OK.
 */
#include "platform/log/prompter.h"

#include <cstdio>

namespace wd {

void ConsolePrompter::ShowMessage(const std::string &caption, const std::string &text, MessageIcon) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

MessageAnswer ConsolePrompter::Ask(const std::string &caption, const std::string &text) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return MessageAnswer::Ok;
}

} // namespace wd
