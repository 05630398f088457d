// The script maker's list dialog "Script List": the drawings a script runs over, editable.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QPlainTextEdit;

namespace wd {

struct ViewerContext;

class TOKRightDlg : public QDialog {
    Q_OBJECT
public:
    explicit TOKRightDlg(ViewerContext &ctx, QWidget *parent = nullptr);

    // Fills the memo and sets the caption to the number of its lines.
    void ShowList(const std::vector<std::string> &paths);
    std::vector<std::string> Lines() const;
    void OKBtnClick();
    void CancelBtnClick(); // empties the memo
    QPlainTextEdit *Memo() const { return memo_; }

private:
    ViewerContext &ctx_;
    QPlainTextEdit *memo_ = nullptr;
};

} // namespace wd
