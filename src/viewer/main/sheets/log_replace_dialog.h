// The replace dialog of "Find and Replace...": find text, replace text and "Selected Dates Only".
#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QLineEdit;

namespace wd {

class LogReplaceDialog : public QDialog {
public:
    explicit LogReplaceDialog(QWidget *parent);

    void SetFindText(const std::string &text);
    std::string FindText() const;
    std::string ReplaceText() const;
    QLineEdit *ReplaceEdit() const { return replace_; }
    QCheckBox *SelectedDatesOnly() const { return selectedDatesOnly_; }

    // "Replace" pressed; returns whether the dialog closes.
    std::function<bool()> onReplace;
    void ReplaceClick();

private:
    QLineEdit *find_ = nullptr;
    QLineEdit *replace_ = nullptr;
    QCheckBox *selectedDatesOnly_ = nullptr;
};

} // namespace wd
