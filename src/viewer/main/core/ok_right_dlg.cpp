/*
 * A dialog whose memo holds one drawing path per line. ShowList fills the memo, the user edits it,
 * and Lines splits it back into paths. Cancel empties the memo before rejecting, so a cancelled
 * dialog leaves no paths in the memo.
 */
#include "viewer/main/core/ok_right_dlg.h"

#include "platform/text/text.h"
#include "viewer/main/core/viewer_context.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace wd {

TOKRightDlg::TOKRightDlg(ViewerContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("OKRightDlg");
    setWindowTitle(tr("Script List"));
    auto *layout = new QVBoxLayout(this);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName("Memo1");
    // With no wrapping, each path stays on one line, which Lines relies on when it splits the
    // text.
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(memo_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &TOKRightDlg::OKBtnClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &TOKRightDlg::CancelBtnClick);
    layout->addWidget(buttons);
    // The size is scaled through the context.
    resize(ctx_.scaled(520), ctx_.scaled(320));
}

void TOKRightDlg::ShowList(const std::vector<std::string> &paths) {
    memo_->setPlainText(QString::fromStdString(JoinLines(paths, "\n")));
    // The count is the number of paths given, not the number of lines after editing.
    setWindowTitle(tr("Script List - %1 Files").arg(paths.size()));
}

std::vector<std::string> TOKRightDlg::Lines() const {
    return SplitLines(memo_->toPlainText().toStdString());
}

void TOKRightDlg::OKBtnClick() {
    accept();
}

void TOKRightDlg::CancelBtnClick() {
    memo_->clear();
    reject();
}

} // namespace wd
