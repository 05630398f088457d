/*
 * Lays out the script maker's controls in a two-column grid and drives the create and restore
 * cycle around scriptFileList_, the state shared by the "Create..." and "Restore Logged Data"
 * handlers. "Create..." checks the template for a placeholder, gathers the candidates, lets the
 * script list dialog confirm the drawings, writes the script and then backs up those drawings'
 * logged time. "Restore Logged Data" is enabled only after a script has been written; it writes
 * the backup back and then drops the list. scriptSaveFolder_ carries the folder of the last saved
 * script over to the next one. "Load..." and "Save..." move the template memo to and from .scr-tmp
 * files.
 */
#include "viewer/main/sheets/script_maker_box.h"
#include "viewer/main/core/custom_message_box.h"

#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/text/text.h"
#include "viewer/main/core/ok_right_dlg.h"
#include "viewer/main/core/viewer_context.h"
#include "viewer/main/sheets/script_maker.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>

namespace wd {

namespace {

constexpr const char *kTemplateFilter = "Script Template files (*.scr-tmp)|*.scr-tmp";

} // namespace

ScriptMakerBox::ScriptMakerBox(ViewerContext &ctx, TOKRightDlg *scriptList,
                               std::function<std::string()> selectedFolder, QWidget *parent)
    : QWidget(parent), ctx_(ctx), selectedFolder_(std::move(selectedFolder)) {
    setObjectName("ScriptMakerBox");
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    memo2_ = new QPlainTextEdit(this);
    memo2_->setObjectName("Memo2");
    memo2_->setToolTip(tr("Script Template (Command Sequence)"));
    memo2_->setLineWrapMode(QPlainTextEdit::NoWrap);
    grid->addWidget(memo2_, 0, 0, 1, 2);
    // Creates a push button, connects its click to a member handler through a pointer to member,
    // and places it in the grid spanning the given number of columns.
    auto button = [&](const QString &caption, const char *name, const QString &hint, int row, int col,
                      int columns, void (ScriptMakerBox::*handler)()) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setToolTip(hint);
        // this and handler are captured by value because the connection outlives the constructor's
        // locals.
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        // Never narrower than a push button's least width (its size hint), even side by side.
        b->setMinimumWidth(b->sizeHint().width());
        grid->addWidget(b, row, col, 1, columns);
        return b;
    };
    button(tr("Load..."), "Button14", tr("Load a Script Template"), 1, 0, 1, &ScriptMakerBox::Button14Click);
    button(tr("Save..."), "Button19", tr("Save the Script Template"), 1, 1, 1,
           &ScriptMakerBox::Button19Click);
    // "Create..." and "This Folder Only" take rows of their own: half the side column beside
    // another control cannot hold their texts.
    button(tr("Create..."), "Button18", tr("Create the Run Script"), 2, 0, 2, &ScriptMakerBox::Button18Click);
    thisFolderOnly_ = new QCheckBox(tr("This Folder Only"), this);
    thisFolderOnly_->setObjectName("CheckBox11");
    thisFolderOnly_->setToolTip(tr("Restrict Script to Include Only This Folder Checked Contents"));
    grid->addWidget(thisFolderOnly_, 3, 0, 1, 2);
    restore_ = new QPushButton(tr("Restore Logged Data"), this);
    restore_->setObjectName("Button20");
    // Stays disabled until "Create..." has written a script and taken the backup.
    restore_->setEnabled(false);
    restore_->setMinimumWidth(restore_->sizeHint().width());
    connect(restore_, &QPushButton::clicked, this, [this] { Button20Click(); });
    grid->addWidget(restore_, 4, 0, 1, 2);
    SetTemplateLines(DefaultScriptTemplate());

    // The default asker runs the dialog modally and gives nullopt when no dialog was passed or the
    // user did not accept; otherwise the dialog's lines, which the user may have edited.
    askList = [this,
               scriptList](const std::vector<std::string> &paths) -> std::optional<std::vector<std::string>> {
        if (!scriptList)
            return std::nullopt;
        scriptList->ShowList(paths);
        if (scriptList->exec() != QDialog::Accepted)
            return std::nullopt;
        return scriptList->Lines();
    };
}

std::vector<std::string> ScriptMakerBox::TemplateLines() const {
    return SplitLines(memo2_->toPlainText().toStdString());
}

void ScriptMakerBox::SetTemplateLines(const std::vector<std::string> &lines) {
    memo2_->setPlainText(QString::fromStdString(JoinLines(lines, "\n")));
}

void ScriptMakerBox::Tell(const std::string &text) {
    ctx_.prompter->ShowMessage(kViewerMessageCaption, text, MessageIcon::Information);
}

void ScriptMakerBox::Button14Click() {
    const std::optional<std::string> path =
        ctx_.prompter->AskFileName({"Load Script Template", {}, ".scr-tmp", kTemplateFilter, false});
    if (!path)
        return;
    // A file that cannot be read leaves the memo unchanged and shows an error; a readable file
    // replaces the whole template.
    if (const std::optional<std::string> text = ReadFileBytes(*path))
        SetTemplateLines(SplitLines(*text));
    else
        ctx_.prompter->ShowMessage(kViewerMessageCaption, "Unable to read " + *path, MessageIcon::Error);
}

void ScriptMakerBox::Button19Click() {
    const std::vector<std::string> templ = TemplateLines();
    // A template with no placeholder line would produce a script that names no drawing, so saving
    // it is refused.
    if (!HasScriptPlaceholder(templ)) {
        Tell("\"Filename\" Identifier not specified.");
        return;
    }
    const std::optional<std::string> path =
        ctx_.prompter->AskFileName({"Save Script Template", {}, ".scr-tmp", kTemplateFilter, true});
    // A cancelled dialog writes nothing; a line end is appended after the last template line.
    if (path && !WriteFileAtomic(*path, JoinLines(templ) + "\r\n"))
        ctx_.prompter->ShowMessage(kViewerMessageCaption, "Unable to write " + *path, MessageIcon::Error);
}

void ScriptMakerBox::Button18Click() {
    const std::vector<std::string> templ = TemplateLines();
    if (!HasScriptPlaceholder(templ)) {
        Tell("\"Filename\" Identifier not found");
        return;
    }
    // Without a folder callback the folder is empty, and the candidates are taken from that empty
    // folder.
    const std::string treeFolder = selectedFolder_ ? selectedFolder_() : std::string();
    const std::vector<std::string> candidates =
        ScriptCandidates(ctx_.CheckedFiles, thisFolderOnly_->isChecked(), treeFolder);
    // The count is taken before the drawing filter, so two checked non-drawing files pass here and
    // the dialog is offered an empty list.
    if (candidates.size() < 2) {
        Tell("Check multiple files.");
        return;
    }
    // A new, empty list replaces any earlier one, so a cancelled dialog leaves the list empty and
    // the handler stops at the Empty check below.
    scriptFileList_.emplace(true);
    std::vector<std::string> leftOut;
    if (const auto confirmed = askList ? askList(ScriptDrawings(candidates)) : std::nullopt)
        *scriptFileList_ = ScriptListFromLines(*confirmed, leftOut);
    // Left-out paths are reported even when no path is left to script.
    if (!leftOut.empty())
        Tell("These paths cannot stand in a script and are left out:\r" + JoinLines(leftOut, "\r"));
    if (scriptFileList_->Empty())
        return;
    const std::string text = MakeScriptText(templ, *scriptFileList_);
    const std::optional<std::string> path =
        ctx_.prompter->AskFileName({"Save Script", scriptSaveFolder_.empty() ? treeFolder : scriptSaveFolder_,
                                    ".scr", "AutoCAD Script files (*.scr)|*.scr", true});
    if (!path)
        return;
    // The next script is saved where this one went.
    scriptSaveFolder_ = ExtractFileDir(*path);
    repaint();
    if (!WriteFileAtomic(*path, text)) {
        ctx_.prompter->ShowMessage(kViewerMessageCaption, "Unable to write " + *path, MessageIcon::Error);
        return;
    }
    // The order is: enable Restore, show the warning, then read each listed drawing's store into
    // the cache as the backup.
    restore_->setEnabled(true);
    ctx_.prompter->ShowMessage("Warning",
                               "Loss of logged data may occur when running script.\rYou can restore the data "
                               "after the script has run.\rDo not close or refresh the Wendrake Viewer",
                               MessageIcon::Warning);
    BackupScriptDrawings(ctx_, *scriptFileList_);
}

void ScriptMakerBox::Button20Click() {
    // Without a list from "Create..." there is no backup to write, so nothing happens.
    if (!scriptFileList_)
        return;
    RestoreScriptDrawings(ctx_, ctx_.common.Salts, *scriptFileList_);
    // The list is dropped and the button disabled, so a second click cannot write the same backup
    // over newer time.
    scriptFileList_.reset();
    restore_->setEnabled(false);
    restore_->setMinimumWidth(restore_->sizeHint().width());
}

} // namespace wd
