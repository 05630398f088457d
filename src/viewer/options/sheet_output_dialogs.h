// "Html  Formatting..." and "Printer Formatting...": small dialogs over the workbook's HTML
// export and print settings. Accepting one replaces the settings; cancelling leaves them.
#pragma once

#include "components/sheet_output_settings.h"

#include <QDialog>

class QCheckBox;
class QSpinBox;

namespace wd {

class HtmlSettingsDialog : public QDialog {
    Q_OBJECT
public:
    HtmlSettingsDialog(const HtmlExportSettings &settings, QWidget *parent = nullptr);
    HtmlExportSettings Settings() const;

private:
    QCheckBox *borders_, *heading_;
    QSpinBox *padding_;
};

class PrintSettingsDialog : public QDialog {
    Q_OBJECT
public:
    PrintSettingsDialog(const PrintSettings &settings, QWidget *parent = nullptr);
    PrintSettings Settings() const;

private:
    QCheckBox *landscape_, *gridLines_;
    QSpinBox *margin_;
};

} // namespace wd
