/*
 * Builds the script file list dialog: an empty list above OK and Cancel buttons, which accept or
 * reject the dialog through QDialog's own slots. The layout, list and buttons are parented to the
 * dialog, so Qt deletes them with it.
 */
#include "viewer/main/ok_right_dlg.h"

#include "viewer/main/viewer_context.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

namespace wd {

TOKRightDlg::TOKRightDlg(ViewerContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("OKRightDlg");
    setWindowTitle(tr("Script Files"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QListWidget(this));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    (void)ctx_;
}

} // namespace wd
