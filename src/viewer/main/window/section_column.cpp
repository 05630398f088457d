/*
 * Builds the fixed-width side column: one frame per section, each a button over a body of
 * controls. The Files, Session and Reports bodies get controls, and the other bodies stay empty.
 * Button clicks only report the section through sectionClicked; the owner then calls ShowOpen,
 * which sets the heights, stretch, arrow icon and bold text of every panel. FitWidth widens the
 * column to its widest body, and ShowRegValues and KeepRegValues carry the rounding step and
 * user-color choice to and from ViewerRegValues.
 */
#include "viewer/main/window/section_column.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace wd {

namespace {

// Indexed by the Section value's position: entry i is the caption and tooltip of the i-th panel
// built below.
constexpr const char *kSectionNames[] = {"Files", "Session", "Reports - Analytics", "Charts", "Options"};
constexpr const char *kSectionHints[] = {"Browse Files", "Create and view reports",
                                         "View, save, and print reports", "View Charts of selected files",
                                         "Change operating settings"};

} // namespace

SectionColumn::SectionColumn(const ViewerContext &ctx, std::function<void(Section)> sectionClicked,
                             QWidget *parent)
    : QFrame(parent), ctx_(ctx) {
    setObjectName("LeftColumn");
    setFrameShape(QFrame::NoFrame);
    // A little wider than the design's 148; FitWidth widens it further when its controls ask.
    setFixedWidth(ctx_.scaled(160));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Every button starts with the closed arrow; ShowOpen swaps it for the down arrow on the
    // pressed section.
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_ArrowRight);
    for (size_t i = 0; i < kSectionCount; ++i) {
        auto *panel = new QFrame(this);
        // Object names count from 1, so the first section's panel is "Section1" and its button
        // "SpeedButton1".
        panel->setObjectName(QString("Section%1").arg(i + 1));
        panel->setFrameShape(QFrame::StyledPanel);
        auto *v = new QVBoxLayout(panel);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(2);
        auto *button = new QPushButton(closedIcon, kSectionNames[i], panel);
        button->setObjectName(QString("SpeedButton%1").arg(i + 1));
        button->setToolTip(kSectionHints[i]);
        button->setFixedHeight(ctx_.scaled(22));
        button->setStyleSheet("text-align: left; padding-left: 4px;");
        v->addWidget(button);
        auto *body = new QWidget(panel);
        auto *bv = new QVBoxLayout(body);
        bv->setContentsMargins(2, 4, 2, 4);
        bv->setSpacing(4);
        v->addWidget(body, 1);
        panels_[i] = panel;
        bodies_[i] = body;
        buttons_[i] = button;
        const Section s = static_cast<Section>(i);
        // s is copied into each handler, so every button reports its own section.
        connect(button, &QPushButton::clicked, this, [sectionClicked, s] { sectionClicked(s); });
        col->addWidget(panel);
    }
    // This trailing stretch sits at layout index kSectionCount. ShowOpen gives it the spare height
    // when Options is pressed.
    col->addStretch(0);
    BuildFiles(bodies_[static_cast<size_t>(Section::Files)]);
    BuildSession(bodies_[static_cast<size_t>(Section::Session)]);
    BuildSheetCommands(bodies_[static_cast<size_t>(Section::Reports)]);
    // Runs after all three bodies are built, so every group box in them gets the same 4-pixel
    // margins.
    for (QGroupBox *box : findChildren<QGroupBox *>())
        box->layout()->setContentsMargins(4, 4, 4, 4);
    FitWidth();
}

void SectionColumn::FitWidth() {
    // Closed sections count too, so the column keeps one width whichever is open.
    int need = ctx_.scaled(160);
    for (size_t i = 0; i < kSectionCount; ++i) {
        const QMargins frame = panels_[i]->contentsMargins();
        // Each body's layout minimum plus its panel's side margins is compared with the design
        // width. A body needing 170 in a panel with margins of 2 on each side asks for 174, which
        // beats 160 at scale 1.
        need = std::max(need, bodies_[i]->layout()->minimumSize().width() + frame.left() + frame.right());
    }
    setFixedWidth(need);
}

void SectionColumn::BuildFiles(QWidget *body) {
    // The cast succeeds because the constructor gave each body a QVBoxLayout.
    auto *files = qobject_cast<QVBoxLayout *>(body->layout());
    fullHistory_ = new QCheckBox(tr("Display Full History"), body);
    fullHistory_->setObjectName("CheckBox12");
    fullHistory_->setToolTip(tr("All History is Shown in the \"Viewing File\" Tree"));
    files->addWidget(fullHistory_);
    auto *reports = new QGroupBox(tr("Create Reports "), body);
    auto *rv = new QVBoxLayout(reports);
    fileDetails_ = new QPushButton(tr("File Details"), reports);
    fileDetails_->setObjectName("Button5");
    rv->addWidget(fileDetails_);
    folderContents_ = new QPushButton(tr("Folder Contents"), reports);
    folderContents_->setObjectName("Button12");
    rv->addWidget(folderContents_);
    includeUserData_ = new QCheckBox(tr("Include User Data"), reports);
    includeUserData_->setObjectName("CheckBox3");
    rv->addWidget(includeUserData_);
    reportCreated_ = new QLabel(reports);
    reportCreated_->setObjectName("ReportCreated");
    rv->addWidget(reportCreated_);
    files->addWidget(reports);
    explorerView_ = new QGroupBox(tr(" Explorer View "), body);
    auto *ev = new QVBoxLayout(explorerView_);
    auto *allFiles = new QRadioButton(tr("All Files"), explorerView_);
    allFiles->setObjectName("AllFiles");
    // The two radios share a group box and so exclude each other. Watching only "Most Recent"
    // reports true when it is chosen and false when "All Files" takes over.
    allFiles->setChecked(true);
    ev->addWidget(allFiles);
    auto *mostRecent = new QRadioButton(tr("Most Recent"), explorerView_);
    mostRecent->setObjectName("MostRecent");
    ev->addWidget(mostRecent);
    // explorerViewChanged_ is checked at each toggle, so a callback set after construction still
    // takes effect.
    connect(mostRecent, &QRadioButton::toggled, this, [this](bool on) {
        if (explorerViewChanged_)
            explorerViewChanged_(on);
    });
    files->addWidget(explorerView_);
    scriptMaker_ = new QGroupBox(tr("AutoCAD Script Maker"), body);
    scriptMaker_->setObjectName("ScriptMaker");
    // Starts empty and hidden; ShowScriptMaker shows it and refits the column's width.
    scriptMaker_->setLayout(new QVBoxLayout);
    scriptMaker_->hide();
    files->addWidget(scriptMaker_);
    files->addStretch(1);
}

void SectionColumn::BuildSession(QWidget *body) {
    auto *session = qobject_cast<QVBoxLayout *>(body->layout());
    auto *reports = new QGroupBox(tr("Create Reports "), body);
    auto *sv = new QVBoxLayout(reports);
    sessionReport_ = new QPushButton(tr("Session Report"), reports);
    sessionReport_->setObjectName("Button17");
    sv->addWidget(sessionReport_);
    auto *taskReport = new QPushButton(tr("Task Report"), reports);
    taskReport->setObjectName("Button15");
    sv->addWidget(taskReport);
    auto *activityReport = new QPushButton(tr("Activity Report"), reports);
    activityReport->setObjectName("Button16");
    sv->addWidget(activityReport);
    session->addWidget(reports);
    auto *roundBox = new QGroupBox(tr("Round Up To Nearest "), body);
    auto *rh = new QHBoxLayout(roundBox);
    roundTo_ = new QSpinBox(roundBox);
    roundTo_->setObjectName("RoundTo");
    // Arrows step 0, 5, 10 and so on up to 60 minutes; typed values in between stay allowed within
    // the range.
    roundTo_->setRange(0, 60);
    roundTo_->setSingleStep(5);
    rh->addWidget(roundTo_);
    rh->addWidget(new QLabel(tr("minutes"), roundBox));
    session->addWidget(roundBox);
    session->addStretch(1);
}

void SectionColumn::BuildSheetCommands(QWidget *body) {
    auto *sheet = qobject_cast<QVBoxLayout *>(body->layout());
    // Each stands for the workbook pane's button of the same purpose (its object name).
    const auto command = [this, body, sheet](const QString &caption, const char *paneButton) {
        auto *b = new QPushButton(caption, body);
        b->setObjectName(QString("Side") + paneButton);
        b->setProperty("paneButton", paneButton);
        sheet->addWidget(b);
        sheetCommands_.push_back(b);
        return b;
    };
    command(tr("Open Workbook..."), "Button3");
    command(tr("Save Workbook As..."), "Button4");
    command(tr("Print..."), "Button9");
    command(tr("Find and Replace..."), "Button23");
    // Clear and Delete are kept apart so ShowSheetButtons can show or hide just these two.
    clearSheet_ = command(tr("Clear"), "Button10");
    deleteSheet_ = command(tr("Delete"), "Button13");
    auto *days = new QHBoxLayout;
    days->setSpacing(2);
    maxDayColumns_ = new QSpinBox(body);
    maxDayColumns_->setObjectName("SpinEdit1");
    // Arrows step a week at a time, 7, 14, 21, 28 and 35, starting from 7.
    maxDayColumns_->setRange(7, 35);
    maxDayColumns_->setSingleStep(7);
    maxDayColumns_->setValue(7);
    // A narrow box, so the label fits the side column beside it.
    maxDayColumns_->setFixedWidth(ctx_.scaled(34));
    days->addWidget(maxDayColumns_);
    days->addWidget(new QLabel(tr("Max Day Columns"), body), 1);
    sheet->addLayout(days);
    displayColors_ = new QCheckBox(tr("Display User Colors"), body);
    displayColors_->setObjectName("CheckBox16");
    sheet->addWidget(displayColors_);
    sheet->addStretch(1);
}

void SectionColumn::ShowOpen(Section open) {
    const QIcon openIcon = style()->standardIcon(QStyle::SP_ArrowDown);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_ArrowRight);
    auto *column = qobject_cast<QVBoxLayout *>(layout());
    for (size_t i = 0; i < kSectionCount; ++i) {
        const bool pressed = static_cast<Section>(i) == open;
        // Options can be pressed, which gives it a bold caption and the down arrow, but its body
        // stays hidden and its panel keeps the closed height.
        const bool isOpen = pressed && open != Section::Options;
        bodies_[i]->setVisible(isOpen);
        if (isOpen) {
            panels_[i]->setMinimumHeight(0);
            panels_[i]->setMaximumHeight(QWIDGETSIZE_MAX);
            panels_[i]->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        } else {
            // Closed panels are one pixel taller than the 22-pixel button, scaled.
            panels_[i]->setFixedHeight(ctx_.scaled(23));
        }
        buttons_[i]->setIcon(pressed ? openIcon : closedIcon);
        QFont f = buttons_[i]->font();
        f.setBold(pressed);
        buttons_[i]->setFont(f);
        // The open section takes the column's height less the closed ones; with Options (which
        // keeps its closed height) the space stays empty below the buttons.
        column->setStretch(static_cast<int>(i), isOpen ? 1 : 0);
    }
    // Only when Options is pressed does the trailing stretch take the space; otherwise the open
    // section's stretch of 1 does.
    column->setStretch(static_cast<int>(kSectionCount), open == Section::Options ? 1 : 0);
}

int SectionColumn::OpenHeight() const {
    // Four closed panels at 23 each come off the column. A 600-pixel column at scale 1 leaves 508.
    return height() - 4 * ctx_.scaled(23);
}

void SectionColumn::ShowSheetButtons(bool on) {
    clearSheet_->setVisible(on);
    deleteSheet_->setVisible(on);
}

void SectionColumn::ShowScriptMaker(bool on) {
    scriptMaker_->setVisible(on);
    // The newly shown script maker may need more width, so the column is measured again.
    FitWidth();
}

void SectionColumn::EnableExplorerView(bool on) {
    explorerView_->setEnabled(on);
}

void SectionColumn::ShowRegValues(const ViewerRegValues &r) {
    // Only the rounding step and the user-color choice pass through the saved values here; the
    // other controls keep whatever state they have.
    roundTo_->setValue(r.RoundTo);
    displayColors_->setChecked(r.DisplayColors);
}

void SectionColumn::KeepRegValues(ViewerRegValues &r) const {
    r.RoundTo = roundTo_->value();
    r.DisplayColors = displayColors_->isChecked();
}

} // namespace wd
