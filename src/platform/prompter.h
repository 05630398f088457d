// Message boxes go through this interface so tests can answer them. Without a display the
// console prompter writes to standard error and answers "OK".
#pragma once

#include <functional>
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
};

class ConsolePrompter final : public Prompter {
public:
    void ShowMessage(const std::string &caption, const std::string &text, MessageIcon icon) override;
    MessageAnswer Ask(const std::string &caption, const std::string &text) override;
};

// Records what was shown; answers from a queue (default Yes).
class FakePrompter final : public Prompter {
public:
    struct Shown {
        std::string caption, text;
        MessageIcon icon;
    };
    void ShowMessage(const std::string &caption, const std::string &text, MessageIcon icon) override {
        shown.push_back({caption, text, icon});
    }
    MessageAnswer Ask(const std::string &caption, const std::string &text) override {
        shown.push_back({caption, text, MessageIcon::Question});
        if (answers.empty())
            return MessageAnswer::Yes;
        MessageAnswer a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    // Presses Help first when pressHelp is set and the box has a topic, then answers.
    CustomReply AskCustom(const CustomQuestion &q, const HelpOpener &openHelp) override {
        customShown.push_back(q);
        if (pressHelp && !q.helpTopic.empty() && openHelp)
            openHelp(q.helpTopic);
        CustomReply r{Ask(q.caption, q.text), false};
        if (!checks.empty()) {
            r.checked = checks.front();
            checks.erase(checks.begin());
        }
        return r;
    }
    std::vector<Shown> shown;
    std::vector<MessageAnswer> answers;
    std::vector<CustomQuestion> customShown;
    std::vector<bool> checks;
    bool pressHelp = false;
};

} // namespace wd
