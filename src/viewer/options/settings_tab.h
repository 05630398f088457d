// The options page's Settings tab: the timer's switches, timers, name lists and the viewer's own
// display settings. Shows OptionsValues and reports user edits; the logic is in options_values.
#pragma once

#include "viewer/options/options_values.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QDialog;
class QGridLayout;
class QLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;

namespace wd {

struct ViewerContext;

class SettingsTab : public QWidget {
    Q_OBJECT
public:
    SettingsTab(ViewerContext &ctx, QWidget *parent = nullptr);

    // Puts values into the controls without marking a change.
    void ShowValues(const OptionsValues &v);
    // The controls' values written into v (the monitored lists are left alone).
    void TakeValues(OptionsValues &v) const;

    std::function<void()> onChange;           // a user edit of a timer setting or name list
    std::function<void()> onViewerSettings;   // "Show Script Maker" changed
    std::function<void()> onCalendarStart;    // the calendar's first day changed
    std::function<void()> onDisplayPrecision; // the hours' decimals changed

    // "Show Script Maker" can be used while AutoCAD is monitored.
    void EnableScriptMaker(bool on = true);

    void SpinEdit1Change(QSpinBox *sender);
    void CheckBox9Click();
    void CheckBox5Click();
    void Memo1KeyUp(QPlainTextEdit *memo);
    void ComboBox1Change(int index);
    void SpinEdit8Change(int value);
    // "Excel Format" (0 "Excel 5", 1 "Excel 97") and "Save Formulas": read by the workbook's saves.
    void RadioGroup1Click(int index);
    void CheckBox2Click(bool checked);
    void Label9Click();
    // The workbook's HTML export and print settings, each in a small dialog.
    void Button9Click();
    void Button10Click();

    // Runs a dialog; true when accepted (tests answer without showing it).
    std::function<bool(QDialog &)> execDialog;

    // A narrow page stands its groups in two rows instead of four columns (no sideways scroll).
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Arrange(bool twoRows);
    int FourColumnsWidth() const;
    void MarkChanged();
    QCheckBox *AddCheck(const char *name, const QString &caption, int tag);

    ViewerContext &ctx_;
    bool filling_ = false;
    QSpinBox *SpinEdit1, *SpinEdit2, *SpinEdit9, *SpinEdit5, *SpinEdit8;
    QLabel *StaticText3, *StaticText4, *Label9, *Label11;
    QCheckBox *CheckBox9, *CheckBox10, *CheckBox12, *CheckBox1, *CheckBox14, *CheckBox5, *CheckBox7,
        *CheckBox8, *CheckBox17, *CheckBox6, *CheckBox13, *CheckBox18, *CheckBox4, *CheckBox11, *CheckBox16,
        *CheckBox2;
    QRadioButton *RadioGroup1[2];
    QLineEdit *Edit2;
    QPlainTextEdit *Memo1, *Memo2;
    QComboBox *ComboBox1;
    QGridLayout *grid_ = nullptr;
    QWidget *logger_ = nullptr, *purge_ = nullptr, *task_ = nullptr, *activity_ = nullptr, *viewer_ = nullptr;
    QLayout *where_ = nullptr;
    bool twoRows_ = false;
};

} // namespace wd
