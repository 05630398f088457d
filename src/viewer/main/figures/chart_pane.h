// The chart pane of the Charts section: the chart's tabs, the pie and its tool panel (print, save
// as a picture, gradient, footnote options, the document's thumbnail over the chart).
#pragma once

#include "viewer/main/core/viewer_context.h"
#include "viewer/main/figures/chart_decor.h"
#include "viewer/main/figures/figures_refresh.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <string>

class QCheckBox;
class QLineEdit;
class QPainter;
class QPrinter;
class QPushButton;
class QTabBar;

namespace wd {

class FiguresPie;

// What the pane asks of the window around it.
struct ChartPaneHooks {
    std::function<void(ChartTab)> tabChanged;       // the figures follow the tab
    std::function<void()> runFigures;               // the figures routine, which calls FiguresRefreshed
    std::function<bool()> chartsOpen;               // the Charts section is open
    std::function<QString()> viewingFile;           // the "Viewing File:" label's text
    std::function<void(const QString &)> setHeader; // the chart header label above the tabs
    std::function<QString()> header;
};

// The chart drawn on a page of printer, keeping its shape; false when nothing could be drawn.
bool PrintChartPicture(const QImage &chart, QPrinter &printer);

class ChartPane : public QWidget {
public:
    ChartPane(ViewerContext &ctx, ChartPaneHooks hooks, QWidget *parent);

    FiguresPie *Pie() const { return pie_; }
    ChartTab ActiveTab() const;
    void SelectTab(ChartTab tab);
    // "Folder" shows with "Folder Total:", "Folder + Sub Dirs" with "Include Sub-Dirs".
    void ShowFolderTabs(bool folder, bool subDirs);
    // After the figures routine: the header, the footnote and the thumbnail.
    void FiguresRefreshed(const FiguresInputs &in);

    void Button7Click(); // "Print..."
    void Button8Click(); // "Save..."
    void CheckBox8Click(bool gradient);
    void PegtopColorBox3Change(uint32_t top, uint32_t bottom);
    void CheckBox14Click();
    void Edit2KeyUp(const QString &text);
    void CheckBox9Click();
    void Chart1AfterDraw(QPainter &p, QSize size);

    QCheckBox *AddDate() const { return addDate_; }
    QCheckBox *AddLastAccessed() const { return addLastAccessed_; }
    QCheckBox *IncludeThumbnail() const { return includeThumbnail_; }
    QLineEdit *Note() const { return note_; }
    const QImage &ThumbnailBitmap() const { return thumbnail_; }
    const std::string &SaveFolder() const { return saveFolder_; }
    // The chart as it is now, drawn in memory.
    QImage ChartPicture();

private:
    void LoadThumbnail(const std::string &path);
    void ShowGradientColors();

    ViewerContext &ctx_;
    ChartPaneHooks hooks_;
    QTabBar *tabs_ = nullptr;
    FiguresPie *pie_ = nullptr;
    QCheckBox *gradient_ = nullptr;
    QPushButton *topColor_ = nullptr;
    QPushButton *bottomColor_ = nullptr;
    QCheckBox *addDate_ = nullptr;
    QCheckBox *addLastAccessed_ = nullptr;
    QCheckBox *includeThumbnail_ = nullptr;
    QLineEdit *note_ = nullptr;
    QImage thumbnail_;       // the focused document's preview, 256 x 188
    std::string saveFolder_; // where the save dialog opens; empty: where it was last
};

} // namespace wd
