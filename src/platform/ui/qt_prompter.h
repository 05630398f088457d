// Message boxes on the screen: topmost, with the icon asked for. Used when a display exists.
#pragma once

#include "platform/log/prompter.h"

class QWidget;

namespace wd {

// The boxes that do not wait, owned by a window of the program (kept above it, as its dialogs
// are) when owner is set; else topmost on their own. Deleted when closed.
void ShowMessageOver(QWidget *owner, const std::string &caption, const std::string &text, MessageIcon icon);
void AskOver(QWidget *owner, const std::string &caption, const std::string &text,
             Prompter::AnswerHandler done);

// The width a window needs for its title bar to show its caption whole (the room for the title
// bar's icon and buttons is a guess at the window manager's).
int CaptionWidth(const QWidget &window);

// Everything but the print dialog (QtPrintPrompter): the timer prints nothing and does not load
// the print support.
class QtPrompter : public Prompter {
public:
    void ShowMessage(const std::string &caption, const std::string &text, MessageIcon icon) override;
    MessageAnswer Ask(const std::string &caption, const std::string &text) override;
    // The question box with an optional check box and a Help button that keeps the box open.
    CustomReply AskCustom(const CustomQuestion &q, const HelpOpener &openHelp) override;
    std::optional<std::string> AskFileName(const FileQuestion &q) override;
    std::optional<std::string> AskChoice(const std::string &caption, const std::string &label,
                                         const std::vector<std::string> &items) override;
    bool AskFont(FontChoice &font) override;
    // Boxes that do not block: topmost, in front, deleted when closed.
    void ShowMessageLater(const std::string &caption, const std::string &text, MessageIcon icon) override;
    void AskLater(const std::string &caption, const std::string &text, AnswerHandler done) override;
    double screenScale = 1.0;
};

} // namespace wd
