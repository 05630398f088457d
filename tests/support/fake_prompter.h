// A prompter for tests: records every box shown and answers from a script.
#pragma once

#include "platform/log/prompter.h"

#include <optional>
#include <string>
#include <vector>

namespace wd {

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
    // Answers file dialogs from a queue (empty: cancelled).
    std::optional<std::string> AskFileName(const FileQuestion &q) override {
        fileQuestions.push_back(q);
        if (fileAnswers.empty())
            return std::nullopt;
        std::optional<std::string> a = fileAnswers.front();
        fileAnswers.erase(fileAnswers.begin());
        return a;
    }
    // Answers choices from a queue (empty: cancelled); records the items offered.
    std::optional<std::string> AskChoice(const std::string &caption, const std::string &label,
                                         const std::vector<std::string> &items) override {
        (void)label;
        choicesOffered.push_back({caption, items});
        if (choiceAnswers.empty())
            return std::nullopt;
        std::optional<std::string> a = choiceAnswers.front();
        choiceAnswers.erase(choiceAnswers.begin());
        return a;
    }
    // The print dialog: confirms with printTo when it is set.
    bool AskPrintSetup(PrintSetup &setup) override {
        ++printDialogs;
        if (!printTo)
            return false;
        setup = *printTo;
        return true;
    }
    // The font dialog: confirms with fontTo when it is set.
    bool AskFont(FontChoice &font) override {
        ++fontDialogs;
        if (!fontTo)
            return false;
        font = *fontTo;
        return true;
    }
    std::optional<PrintSetup> printTo;
    std::optional<FontChoice> fontTo;
    int fontDialogs = 0;
    int printDialogs = 0;
    std::vector<Shown> shown;
    std::vector<std::pair<std::string, std::vector<std::string>>> choicesOffered;
    std::vector<std::optional<std::string>> choiceAnswers;
    std::vector<FileQuestion> fileQuestions;
    std::vector<std::optional<std::string>> fileAnswers;
    std::vector<MessageAnswer> answers;
    std::vector<CustomQuestion> customShown;
    std::vector<bool> checks;
    bool pressHelp = false;
};

} // namespace wd
