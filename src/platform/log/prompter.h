// Message boxes go through this interface so tests can answer them. Without a display the
// console prompter writes to standard error and answers "OK".
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wd {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// The viewer's question box: Yes/No (or OK only), an optional check box and an optional Help
// button that opens the topic while the box stays open.
struct CustomQuestion {
    std::string caption, text, checkBoxText, helpTopic;
    MessageIcon icon = MessageIcon::Question;
    bool okOnly = false;
};
struct CustomReply {
    MessageAnswer answer = MessageAnswer::Cancel; // Cancel: closed without a button
    bool checked = false;
};
using HelpOpener = std::function<void(const std::string &topic)>;

// A file dialog. filter lists "Description|pattern" pairs joined by '|' ("Excel Files
// (*.xls)|*.xls|Xml Files (*.xml)|*.xml"); a name typed without extension gets the chosen
// pattern's extension, or defaultExt.
struct FileQuestion {
    std::string caption, initialFolder, defaultExt, filter;
    bool save = false;
    std::string fileName = {}; // proposed name, in initialFolder
};

// What the print dialog chose: a printer by name, or a PDF file when outputFile is not empty.
struct PrintSetup {
    std::string printerName, outputFile;
    int copies = 1;
};

// A font as the font dialog shows and gives it.
struct FontChoice {
    std::string family;
    int pointSize = 9;
    bool bold = false, italic = false;
};

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual void ShowMessage(const std::string &caption, const std::string &text, MessageIcon icon) = 0;
    virtual MessageAnswer Ask(const std::string &caption, const std::string &text) = 0;
    // Default: a plain question without check box or help.
    virtual CustomReply AskCustom(const CustomQuestion &q, const HelpOpener &openHelp) {
        (void)openHelp;
        return {Ask(q.caption, q.text), false};
    }
    // The chosen path; nullopt when cancelled. Default: cancelled.
    virtual std::optional<std::string> AskFileName(const FileQuestion &q) {
        (void)q;
        return std::nullopt;
    }
    // One of items, or nullopt when cancelled. Default: cancelled.
    virtual std::optional<std::string> AskChoice(const std::string &caption, const std::string &label,
                                                 const std::vector<std::string> &items) {
        (void)caption, (void)label, (void)items;
        return std::nullopt;
    }
    // The print dialog; false when cancelled. Default: nothing is printed.
    virtual bool AskPrintSetup(PrintSetup &setup) {
        (void)setup;
        return false;
    }
    // The font dialog, starting at font; false when cancelled. Default: cancelled.
    virtual bool AskFont(FontChoice &font) {
        (void)font;
        return false;
    }
    // The forms that do not wait: the box stays open while the caller goes on, and the answer
    // arrives through done (which may be empty). By default they are the waiting boxes above.
    using AnswerHandler = std::function<void(MessageAnswer)>;
    virtual void ShowMessageLater(const std::string &caption, const std::string &text, MessageIcon icon) {
        ShowMessage(caption, text, icon);
    }
    virtual void AskLater(const std::string &caption, const std::string &text, AnswerHandler done) {
        MessageAnswer a = Ask(caption, text);
        if (done)
            done(a);
    }
};

class ConsolePrompter final : public Prompter {
public:
    void ShowMessage(const std::string &caption, const std::string &text, MessageIcon icon) override;
    MessageAnswer Ask(const std::string &caption, const std::string &text) override;
};

} // namespace wd
