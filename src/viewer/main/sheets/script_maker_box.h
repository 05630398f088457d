// The controls of the "AutoCAD Script Maker" group: the template memo, "Load...", "Save...",
// "Create...", "Restore Logged Data" and "This Folder Only". The work is script_maker's.
#pragma once

#include "platform/settings/string_list.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace wd {

struct ViewerContext;
class TOKRightDlg;

class ScriptMakerBox : public QWidget {
public:
    // selectedFolder: the folder selected in the folder tree.
    ScriptMakerBox(ViewerContext &ctx, TOKRightDlg *scriptList, std::function<std::string()> selectedFolder,
                   QWidget *parent);

    void Button14Click(); // "Load..."
    void Button19Click(); // "Save..."
    void Button18Click(); // "Create..."
    void Button20Click(); // "Restore Logged Data"

    std::vector<std::string> TemplateLines() const;
    void SetTemplateLines(const std::vector<std::string> &lines);

    // The script list dialog: the drawings offered, the lines confirmed (nullopt: cancelled).
    // Runs the dialog modally; replaced by tests.
    std::function<std::optional<std::vector<std::string>>(const std::vector<std::string> &)> askList;

    const std::optional<StringList> &ScriptFileList() const { return scriptFileList_; }
    const std::string &ScriptSaveFolder() const { return scriptSaveFolder_; }
    QCheckBox *ThisFolderOnly() const { return thisFolderOnly_; }
    QPushButton *RestoreButton() const { return restore_; }

private:
    void Tell(const std::string &text);

    ViewerContext &ctx_;
    std::function<std::string()> selectedFolder_;
    QPlainTextEdit *memo2_ = nullptr;
    QCheckBox *thisFolderOnly_ = nullptr;
    QPushButton *restore_ = nullptr;
    std::optional<StringList> scriptFileList_;
    std::string scriptSaveFolder_;
};

} // namespace wd
