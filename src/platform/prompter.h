// Message boxes go through this interface so tests can answer them. Without a display the
// console prompter writes to standard error and answers "OK".
#pragma once

#include <functional>
#include <optional>
#include <string>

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

// The open and save file dialogs. filter is the design's "description|pattern|..." text.
enum class FileDialogKind { Open, Save };
struct FileQuestion {
    FileDialogKind kind = FileDialogKind::Open;
    std::string caption, initialFolder, defaultExt, filter;
};
// The filter as a dialog's name filters: "Checked files (*.ckl)|*.ckl" gives
// "Checked files (*.ckl) (*.ckl)"; a description that already ends in its pattern keeps it once.
std::string DialogNameFilters(const std::string &filter);
// path with ext added when its file name has no extension.
std::string WithDefaultExt(const std::string &path, const std::string &ext);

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
    // The chosen path (with defaultExt added when the name has none), or nullopt when cancelled.
    // Default: cancelled.
    virtual std::optional<std::string> AskFileName(const FileQuestion &q) {
        (void)q;
        return std::nullopt;
    }
};

class ConsolePrompter final : public Prompter {
public:
    void ShowMessage(const std::string &caption, const std::string &text, MessageIcon icon) override;
    MessageAnswer Ask(const std::string &caption, const std::string &text) override;
};

} // namespace wd
