/*
 * Builds the two formatting dialogs for the workbook's HTML export and print settings. Each
 * constructor fills a form of two check boxes and one number box from the given settings and ends
 * it with OK and Cancel through Finish. Settings() reads the controls back; the caller decides
 * whether to use the result once the dialog has been accepted.
 */
#include "viewer/options/sheet_output_dialogs.h"

#include "platform/ui/qt_prompter.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

#include <algorithm>

namespace wd {

namespace {

// The range is 0 to max, and QSpinBox clamps a value set outside it to the nearest end.
QSpinBox *NumberBox(QWidget *parent, const char *name, int max, int value, const QString &suffix) {
    auto *box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(0, max);
    box->setValue(value);
    box->setSuffix(suffix);
    return box;
}

QCheckBox *Check(QWidget *parent, const char *name, const QString &caption, bool on) {
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setChecked(on);
    return box;
}

// OK and Cancel under the rows; the dialog as wide as its title bar needs for its caption.
void Finish(QDialog &dialog, QFormLayout *form) {
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    // The minimum width is the larger of the form's own minimum and CaptionWidth, so a long title
    // is not cut off on a narrow form.
    dialog.setMinimumWidth(std::max(form->minimumSize().width(), CaptionWidth(dialog)));
}

} // namespace

HtmlSettingsDialog::HtmlSettingsDialog(const HtmlExportSettings &settings, QWidget *parent)
    : QDialog(parent) {
    setObjectName("HtmlSettingsDialog");
    setWindowTitle(tr("Html Formatting"));
    auto *form = new QFormLayout(this);
    borders_ = Check(this, "Borders", tr("Cell borders"), settings.borders);
    heading_ = Check(this, "Heading", tr("Sheet name as heading"), settings.heading);
    padding_ = NumberBox(this, "CellPadding", kMaxHtmlCellPadding, settings.cellPadding, tr(" px"));
    form->addRow(borders_);
    form->addRow(heading_);
    form->addRow(tr("Cell padding"), padding_);
    Finish(*this, form);
}

HtmlExportSettings HtmlSettingsDialog::Settings() const {
    // The braces are positional, so their order must match HtmlExportSettings' members: here the
    // padding sits between the two check boxes, not in the order the rows are shown.
    return {borders_->isChecked(), padding_->value(), heading_->isChecked()};
}

PrintSettingsDialog::PrintSettingsDialog(const PrintSettings &settings, QWidget *parent) : QDialog(parent) {
    setObjectName("PrintSettingsDialog");
    setWindowTitle(tr("Printer Formatting"));
    auto *form = new QFormLayout(this);
    landscape_ = Check(this, "Landscape", tr("Landscape"), settings.landscape);
    gridLines_ = Check(this, "GridLines", tr("Grid lines"), settings.gridLines);
    margin_ = NumberBox(this, "Margin", kMaxPrintMarginMm, settings.marginMm, tr(" mm"));
    form->addRow(landscape_);
    form->addRow(gridLines_);
    form->addRow(tr("Margins"), margin_);
    Finish(*this, form);
}

PrintSettings PrintSettingsDialog::Settings() const {
    // Also positional: landscape, grid lines, then the margin in millimetres.
    return {landscape_->isChecked(), gridLines_->isChecked(), margin_->value()};
}

} // namespace wd
