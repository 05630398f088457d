// TWendrakeForm: the viewer's main window. The side column of five sections decides what fills
// the upper area (explorer panes or workbook) and the lower area (history, chart or a hosted
// page); splitters, status bar, move and resize handling, the second start-up stage and close.
#pragma once

#include "viewer/main/custom_message_box.h"
#include "viewer/main/viewer_context.h"
#include "viewer/main/viewer_startup.h"

#include <QMainWindow>

#include <array>
#include <string>
#include <vector>

// Forward declarations are enough here because the form holds only pointers to these widget types;
// their full definitions are needed only where the widgets are built or used.
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QSplitter;
class QTableWidget;
class QTabWidget;
class QTimeEdit;
class QTimer;
class QTreeWidget;
class QVBoxLayout;

namespace wd {

// Declared here only, because the form keeps just pointers to these classes and needs their
// definitions elsewhere.
class RangeCalendar;
class TOptionsForm;
class TReportsForm;
class TOKRightDlg;

// The enumerator values 0 to 4 are used directly as indexes into the five-element arrays below, so
// a sixth section would index past their end unless every array were widened with it.
enum class Section { Files = 0, Session, Reports, Charts, Options };

class TWendrakeForm : public QMainWindow {
    Q_OBJECT
public:
    // The context is kept by reference in ctx_, so it must outlive the form.
    explicit TWendrakeForm(ViewerContext &ctx, QWidget *parent = nullptr);
    ~TWendrakeForm() override;

    // The build of the window from the settings already read; shows the window.
    void FormCreate(const std::vector<std::string> &args);
    // The pages created after the main window; hosted by the Reports and Options sections.
    void AttachPages(TOptionsForm *options, TReportsForm *reports, TOKRightDlg *scriptList);

    void SpeedButton1Click(Section pressed);
    void SetSpeedButtons(Section pressed);
    Section OpenSection() const;
    // A section counts as open when its tag is 0; since every tag starts at 1, no section is open
    // until some tag is set to 0.
    bool SectionIsOpen(Section s) const { return tags_[static_cast<size_t>(s)] == 0; }
    int SectionOpenHeight() const;

    void WMEnterSizeMove();
    void WMExitSizeMove();
    void DeferredStartup();
    // The close steps; each runs on its own. Also run by closeEvent (once).
    void FormClose();
    void Exit1Click();
    void Panel19Resize();
    // False when the drag is refused (the sizes are put back).
    bool Splitter2CanResize();
    CustomBoxResult MakeCustomMessageBox(const std::string &caption, const std::string &text,
                                         const std::string &checkBoxText, const std::string &helpTopic);

    void ReadFromWendrakeReg_Size();
    // False when the key could not be written; values that do not convert are logged and skipped.
    bool WriteToWendrakeReg_Size();

    ViewerContext &Context() { return ctx_; }
    bool DeferredStartupDone() const { return deferredDone_; }
    bool ThumbnailActive() const { return thumbState_.active; }
    int ThumbnailSize() const { return thumbSize_; }
    // Indexed by the section's enum value; the pointer is null until that entry of buttons_ is
    // filled.
    QPushButton *SectionButton(Section s) const { return buttons_[static_cast<size_t>(s)]; }
    // Indexed like SectionButton; null until the matching entry of sections_ is set.
    QWidget *SectionPanel(Section s) const { return sections_[static_cast<size_t>(s)]; }
    QWidget *FolderTreePane() const { return folderTreePane_; }
    QWidget *FilePane() const { return filePane_; }
    QWidget *ThumbnailPane() const { return thumbnailPane_; }
    QWidget *WorkbookPane() const { return workbookPane_; }
    QWidget *CalendarPane() const { return calendarPane_; }
    QWidget *HistoryPane() const { return historyPane_; }
    QWidget *ChartPane() const { return chartPane_; }
    QWidget *LowerHost() const { return lowerHost_; }
    QSplitter *ExplorerSplitter() const { return explorerSplitter_; }
    RangeCalendar *Calendar() const { return calendar_; }
    QString StatusText(int panel) const;
    QString ViewingFileText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void BuildMenus();
    QWidget *BuildLeftColumn();
    QWidget *BuildUpperArea();
    QWidget *BuildLowerArea();
    void BuildStatusBar();
    void ApplyRegValues();
    void GatherRegValues();
    void ApplyHistorySplit();
    void LayoutHourGrid();
    void ShowLower(QWidget *front);
    void SetExplorerEnabled(bool on);
    void SizeOrMoveStep();
    void KeepFrameOnScreen();
    void RunCloseStep(const char *name, const std::function<void()> &step);

    ViewerContext &ctx_;
    // Holds the five sections by position, starting in enum order; it is indexed by position,
    // whereas tags_, buttons_ and sections_ are indexed by the Section value itself.
    std::array<Section, 5> order_{Section::Files, Section::Session, Section::Reports, Section::Charts,
                                  Section::Options};
    // One tag per section, indexed by Section value: 0 marks a section as open for SectionIsOpen,
    // and any other value marks it closed, so all five start closed.
    std::array<int, 5> tags_{1, 1, 1, 1, 1};
    // Null until filled; SectionButton and SectionPanel return these entries unchanged, so callers
    // must allow for null.
    std::array<QPushButton *, 5> buttons_{};
    std::array<QWidget *, 5> sections_{};
    std::array<QWidget *, 5> sectionBodies_{};
    QWidget *leftColumn_ = nullptr;

    // Every widget pointer from here down starts null and stays null until the window builds that
    // widget; the accessors above return them as they are.
    QSplitter *mainSplitter_ = nullptr;
    QSplitter *explorerSplitter_ = nullptr;
    QSplitter *lowerSplitter_ = nullptr;
    QSplitter *historySplitter_ = nullptr;
    QWidget *upperArea_ = nullptr;
    QWidget *folderTreePane_ = nullptr;
    QWidget *filePane_ = nullptr;
    QWidget *thumbnailPane_ = nullptr;
    QWidget *workbookPane_ = nullptr;
    QWidget *calendarPane_ = nullptr;
    QWidget *lowerHost_ = nullptr;
    QWidget *historyPane_ = nullptr;
    QWidget *chartPane_ = nullptr;
    QWidget *summaryPanel_ = nullptr;
    QWidget *previewPanel_ = nullptr;

    QComboBox *pathCombo_ = nullptr;
    QComboBox *lookUnder_ = nullptr;
    QLineEdit *filterEdit_ = nullptr;
    QCheckBox *hotTrack_ = nullptr;
    QCheckBox *searchBar_ = nullptr;
    QRadioButton *formatHours_ = nullptr;
    QRadioButton *formatDays_ = nullptr;
    QTableWidget *summaryGrid_ = nullptr;
    QProgressBar *progressBar_ = nullptr;
    QTreeWidget *folderTree_ = nullptr;
    QTreeWidget *fileList_ = nullptr;
    QWidget *thumbnailList_ = nullptr;
    QTimeEdit *dayStart_ = nullptr;
    QTimeEdit *dayEnd_ = nullptr;
    RangeCalendar *calendar_ = nullptr;
    QLabel *viewingFile_ = nullptr;
    QTabWidget *userTabs_ = nullptr;
    QTableWidget *hourGrid_ = nullptr;
    QTreeWidget *historyTree_ = nullptr;
    QLabel *chartHeader_ = nullptr;
    QLabel *reportCreated_ = nullptr;
    QGroupBox *explorerView_ = nullptr;
    QRadioButton *allFiles_ = nullptr;
    QRadioButton *mostRecent_ = nullptr;
    QGroupBox *scriptMaker_ = nullptr;
    QSpinBox *roundTo_ = nullptr;
    QPushButton *clearSheet_ = nullptr;
    QPushButton *deleteSheet_ = nullptr;
    QPushButton *findReplace_ = nullptr;
    QAction *splitAction_ = nullptr;
    // Four labels of the status bar; StatusText looks one up by its panel number.
    std::array<QLabel *, 4> status_{};

    TOptionsForm *options_ = nullptr;
    TReportsForm *reports_ = nullptr;
    TOKRightDlg *scriptList_ = nullptr;

    QTimer *sizeMoveTimer_ = nullptr;
    bool inSizeMove_ = false;
    bool created_ = false;
    bool shownOnce_ = false;
    bool deferredDone_ = false;
    bool closed_ = false;
    bool frameFitted_ = false;
    int savedUserTabIndex_ = 0;
    // ThumbnailActive reports only the active member of this state.
    ThumbnailState thumbState_;
    // Starts at 0 and is reported as it stands by ThumbnailSize.
    int thumbSize_ = 0;
    QList<int> explorerSizes_;
};

} // namespace wd
