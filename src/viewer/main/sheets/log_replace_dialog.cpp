/*
 * Builds the Replace dialog: find and replace fields, a Selected Dates Only box that starts
 * checked, and Cancel beside a default Replace button. Replace goes through ReplaceClick, which
 * lets onReplace decide whether the dialog closes; Cancel rejects.
 */
#include "viewer/main/sheets/log_replace_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace wd {

LogReplaceDialog::LogReplaceDialog(QWidget *parent) : QDialog(parent) {
    setObjectName("ReplaceDialog1");
    setWindowTitle(tr("Replace"));
    auto *form = new QFormLayout(this);
    find_ = new QLineEdit(this);
    replace_ = new QLineEdit(this);
    form->addRow(tr("Find what:"), find_);
    form->addRow(tr("Replace with:"), replace_);
    selectedDatesOnly_ = new QCheckBox(tr("Selected Dates Only"), this);
    selectedDatesOnly_->setObjectName("CheckBox4");
    // Starts checked, like the selectedDatesOnly default of LogReplace.
    selectedDatesOnly_->setChecked(true);
    form->addRow(selectedDatesOnly_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    // The button's AcceptRole makes it emit accepted, which is routed to ReplaceClick instead of
    // accept, so pressing it does not close the dialog by itself.
    QPushButton *replace = buttons->addButton(tr("Replace"), QDialogButtonBox::AcceptRole);
    replace->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &LogReplaceDialog::ReplaceClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

void LogReplaceDialog::SetFindText(const std::string &text) {
    find_->setText(QString::fromStdString(text));
}

std::string LogReplaceDialog::FindText() const {
    return find_->text().toStdString();
}

std::string LogReplaceDialog::ReplaceText() const {
    return replace_->text().toStdString();
}

void LogReplaceDialog::ReplaceClick() {
    // With no onReplace set, the dialog simply accepts. A callback that returns false keeps it
    // open, for example after a refused replacement text.
    if (!onReplace || onReplace())
        accept();
}

} // namespace wd
