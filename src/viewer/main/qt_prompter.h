// Message boxes of the viewer on the desktop: modal, on top, with the product's captions.
#pragma once

#include "platform/prompter.h"

namespace wd {

class QtPrompter final : public Prompter {
public:
    void ShowMessage(const std::string &caption, const std::string &text, MessageIcon icon) override;
    MessageAnswer Ask(const std::string &caption, const std::string &text) override;
    CustomReply AskCustom(const CustomQuestion &q, const HelpOpener &openHelp) override;
    double screenScale = 1.0;
};

} // namespace wd
