// Message boxes go through this interface so tests can answer them. Without a display the
// console prompter writes to standard error and answers "OK".
#pragma once

#include <string>
#include <vector>

namespace wd {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageAnswer { Ok, Cancel, Yes, No };

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual void ShowMessage(const std::string &caption, const std::string &text, MessageIcon icon) = 0;
    virtual MessageAnswer Ask(const std::string &caption, const std::string &text) = 0;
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
    std::vector<Shown> shown;
    std::vector<MessageAnswer> answers;
};

} // namespace wd
