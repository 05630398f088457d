// Message boxes on the screen: topmost, with the icon asked for. Used when a display exists.
#pragma once

#include "platform/prompter.h"

namespace wd {

class QtPrompter final : public Prompter {
public:
    void ShowMessage(const std::string &caption, const std::string &text, MessageIcon icon) override;
    MessageAnswer Ask(const std::string &caption, const std::string &text) override;
};

// True when an X display can be opened (DISPLAY set and answering).
bool DisplayAvailable();

} // namespace wd
