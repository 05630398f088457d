// The script maker's list dialog (the drawings a script runs over).
#pragma once

#include <QDialog>

namespace wd {

struct ViewerContext;

class TOKRightDlg : public QDialog {
    Q_OBJECT
public:
    explicit TOKRightDlg(ViewerContext &ctx, QWidget *parent = nullptr);

private:
    ViewerContext &ctx_;
};

} // namespace wd
