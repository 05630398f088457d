// The side column of the main window: five sections, each a button over its controls. The open
// section shows its controls and takes the column's height; closed ones are one button high.
#pragma once

#include "viewer/main/core/viewer_context.h"

#include <QFrame>

#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace wd {

class SectionColumn : public QFrame {
public:
    // sectionClicked is called with the section whose button was pressed.
    SectionColumn(const ViewerContext &ctx, std::function<void(Section)> sectionClicked, QWidget *parent);

    // Lays the column out for the open section (Options keeps its closed height).
    void ShowOpen(Section open);
    // Height of an open section: the column less four closed ones.
    int OpenHeight() const;
    void ShowSheetButtons(bool on);
    void ShowScriptMaker(bool on);
    // The column as wide as the widest section's controls ask (their size hints), and at least
    // its design width; again after controls were added or shown.
    void FitWidth();
    void EnableExplorerView(bool on);
    // " Explorer View ": called with true for "Most Recent", false for "All Files".
    void SetExplorerViewChanged(std::function<void(bool)> f) { explorerViewChanged_ = std::move(f); }
    void ShowRegValues(const ViewerRegValues &r);
    void KeepRegValues(ViewerRegValues &r) const;

    QPushButton *Button(Section s) const { return buttons_[static_cast<size_t>(s)]; }
    QWidget *Panel(Section s) const { return panels_[static_cast<size_t>(s)]; }
    QLabel *ReportCreated() const { return reportCreated_; }
    // The report commands and their options.
    QPushButton *FileDetails() const { return fileDetails_; }
    QPushButton *FolderContents() const { return folderContents_; }
    QPushButton *SessionReport() const { return sessionReport_; }
    QCheckBox *IncludeUserData() const { return includeUserData_; }
    QCheckBox *FullHistory() const { return fullHistory_; }
    QSpinBox *RoundTo() const { return roundTo_; }
    QSpinBox *MaxDayColumns() const { return maxDayColumns_; }
    QCheckBox *DisplayColors() const { return displayColors_; }
    // The sheet commands of "Reports - Analytics"; each names its workbook pane button in the
    // property "paneButton".
    const std::vector<QPushButton *> &SheetCommands() const { return sheetCommands_; }

private:
    void BuildFiles(QWidget *body);
    void BuildSession(QWidget *body);
    void BuildSheetCommands(QWidget *body);

    const ViewerContext &ctx_;
    std::array<QPushButton *, kSectionCount> buttons_{};
    std::array<QWidget *, kSectionCount> panels_{};
    std::array<QWidget *, kSectionCount> bodies_{};
    QLabel *reportCreated_ = nullptr;
    QGroupBox *explorerView_ = nullptr;
    QGroupBox *scriptMaker_ = nullptr;
    QSpinBox *roundTo_ = nullptr;
    QPushButton *clearSheet_ = nullptr;
    QPushButton *deleteSheet_ = nullptr;
    std::vector<QPushButton *> sheetCommands_;
    QPushButton *fileDetails_ = nullptr;
    QPushButton *folderContents_ = nullptr;
    QPushButton *sessionReport_ = nullptr;
    QCheckBox *includeUserData_ = nullptr;
    QCheckBox *fullHistory_ = nullptr;
    QSpinBox *maxDayColumns_ = nullptr;
    QCheckBox *displayColors_ = nullptr;
    std::function<void(bool)> explorerViewChanged_;
};

} // namespace wd
