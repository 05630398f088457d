// Message boxes on the screen: topmost, with the icon asked for. Used when a display exists.
#pragma once

#include "platform/prompter.h"

namespace wd {

class QtPrompter final : public Prompter {
public:
    void ShowMessage(const std::string &caption, const std::string &text, MessageIcon icon) override;
    MessageAnswer Ask(const std::string &caption, const std::string &text) override;
    // The question box with an optional check box and a Help button that keeps the box open.
    CustomReply AskCustom(const CustomQuestion &q, const HelpOpener &openHelp) override;
    double screenScale = 1.0;
};

// Whether the X display named by DISPLAY answers. The connection stays open while the probe lives:
// an X server that just saw a client leave refuses a new one now and then, and Qt ends the program
// when its own connection fails, so Qt must connect while this one is still open.
class DisplayProbe {
public:
    DisplayProbe();
    ~DisplayProbe();
    DisplayProbe(const DisplayProbe &) = delete;
    DisplayProbe &operator=(const DisplayProbe &) = delete;
    bool Available() const { return display_ != nullptr; }

private:
    void *display_ = nullptr;
};

} // namespace wd
