/*
 * Turns the member look-up's result into one of three decisions for "Upload Data", asking the user
 * through the context's prompter where the look-up alone cannot settle it, and writes the lines
 * that follow the registration page. Both names are cut with CutUtf8 before comparing, the same
 * way they were cut when sent.
 */
#include "viewer/reports/teskavon_flow.h"

#include "viewer/main/core/custom_message_box.h"
#include "viewer/main/core/viewer_context.h"

namespace wd {

UploadDecision DecideUpload(ViewerContext &ctx, const ServiceMember &member, const std::string &userName,
                            const std::string &email, const ServiceLog &log) {
    // The service holds names cut as they were sent.
    const std::string name = CutUtf8(userName), mail = CutUtf8(email);
    // A nonzero MemberId means the look-up found a row. Only an exact match of both fields
    // uploads, and each mismatching field gets its own message, so both can show.
    if (member.MemberId != 0) {
        if (member.MemberEmail == mail && member.MemberUserName == name)
            return UploadDecision::Upload;
        if (member.MemberEmail != mail)
            ctx.prompter->ShowMessage("Member Status", "The listed Email does not match.", MessageIcon::None);
        if (member.MemberUserName != name)
            ctx.prompter->ShowMessage("Member Status", "The listed Username does not match.",
                                      MessageIcon::None);
        log("No Data Uploaded.");
        return UploadDecision::NoUpload;
    }
    // No member: Yes leads to registration; any other answer offers an upload without membership,
    // which still needs the check box.
    if (ctx.prompter->Ask("Member Status", "It appears you are not a member, would you like to join?") ==
        MessageAnswer::Yes)
        return UploadDecision::Register;
    log("Please note the Username and Email listed in the edit boxes on the left will be used for future "
        "reference.");
    CustomBoxResult box = MakeCustomMessageBox(ctx, "Preparing to Upload Data",
                                               "Check the Box to confirm the Username and Email.",
                                               "Username and Email are Correct", "");
    // An unchecked box sends nothing.
    if (box.checked)
        return UploadDecision::Upload;
    log("No Data Uploaded.");
    return UploadDecision::NoUpload;
}

void LogRegisterHint(const ServiceLog &log) {
    log("Please register at the Teskavon web site (above) then check your email to complete the "
        "registration.");
    log("Be certain that your Username and Email match the edit boxes on the left.");
    log("");
    log("After your registration is confirmed please try the Upload Data button again.");
    log("");
    log("Thank you.");
}

} // namespace wd
