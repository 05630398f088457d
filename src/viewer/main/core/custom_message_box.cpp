/*
 * Builds a CustomQuestion from the caption, text, check box and help topic, asks ctx.prompter, and
 * turns the reply into a CustomBoxResult. The help functions turn topic names into pages inside
 * the Help folder.
 */
#include "viewer/main/core/custom_message_box.h"

#include "platform/files/paths.h"

namespace wd {

namespace {
constexpr const char *kUploadConfirmText = "Username and Email are Correct";
}

CustomBoxResult MakeCustomMessageBox(ViewerContext &ctx, const std::string &caption, const std::string &text,
                                     const std::string &checkBoxText, const std::string &helpTopic) {
    CustomQuestion q;
    q.caption = caption;
    q.text = text;
    q.checkBoxText = checkBoxText;
    q.helpTopic = helpTopic;
    // With no check box the question shows a warning icon; with any check box it shows an
    // information icon.
    if (checkBoxText.empty()) {
        q.icon = MessageIcon::Warning;
    } else {
        q.icon = MessageIcon::Information;
        q.okOnly = checkBoxText == kUploadConfirmText;
    }
    const CustomReply reply = ctx.prompter->AskCustom(q, ctx.openHelp);
    CustomBoxResult r;
    r.result = reply.answer == MessageAnswer::Ok || reply.answer == MessageAnswer::Yes;
    r.checked = reply.checked;
    // For the upload confirmation the check box decides the result, overriding OK.
    if (checkBoxText == kUploadConfirmText)
        r.result = reply.checked;
    return r;
}

std::string HelpFolderPath(const std::string &programFolder) {
    return JoinPath(programFolder, "Help");
}

std::string HelpTopicPath(const std::string &programFolder, const std::string &topic) {
    std::string page = topic;
    // "::/Options05.htm" becomes "Options05.htm".
    if (page.rfind("::/", 0) == 0)
        page = page.substr(3);
    // A topic names a page, never a path out of the Help folder.
    page = ExtractFileName(page);
    return JoinPath(HelpFolderPath(programFolder), page);
}

} // namespace wd
