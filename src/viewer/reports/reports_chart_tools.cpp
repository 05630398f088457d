// The chart tools of "Trend" and "Varn Trend": print, save, reset of the week window, grid lines
// and the note.
#include "components/chart_export.h"
#include "components/range_bar.h"
#include "platform/files/paths.h"
#include "platform/ui/print_setup.h"
#include "viewer/main/core/viewer_context.h"
#include "viewer/reports/reports_form.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QTabWidget>

namespace wd {

namespace {

// Handles the Print, Save, Reset, grid-line and note controls of the chart tools, which
// PageControl2Change moves between the Trend and Varn Trend sub-tabs. Print and Save both use
// ActiveChartImage, which renders the shown sub-tab's chart into an image. Reset, the grid lines
// and the note go through the form's analytics hooks; each hook is checked before it is called, so
// these controls do nothing until BuildAnalyticsCharts has set the hooks. SubTab repeats the order
// of the sub-tabs in pageControl2_.
enum SubTab { Applications = 0, Trend, VarnTrend };

} // namespace

// Returns a null image on the Applications sub-tab, and Print and Save stop when they get one.
QImage TReportsForm::ActiveChartImage() const {
    const int sub = pageControl2_->currentIndex();
    QWidget *chart = sub == Trend ? ChartSlot(4) : sub == VarnTrend ? ChartSlot(5) : nullptr;
    if (!chart)
        return {};
    // Drawn in memory on white, whether or not the chart is on screen.
    const QSize size = chart->size().isEmpty() ? QSize(800, 400) : chart->size();
    // A chart that was never laid out gets 800 x 400, so the render has pixels to draw. The widget
    // keeps this size afterwards.
    if (chart->size().isEmpty())
        chart->resize(size);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    chart->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

void TReportsForm::Button12Click() {
    const QImage image = ActiveChartImage();
    if (image.isNull())
        return;
    PrintSetup setup;
    if (!ctx_.prompter->AskPrintSetup(setup))
        return;
    // The printer is set up from the user's choices before painting starts. If painting cannot
    // begin, an error message is shown.
    QPrinter printer(QPrinter::HighResolution);
    ApplyPrintSetup(printer, setup, QStringLiteral("WendrakeView Chart"));
    QPainter p;
    if (!p.begin(&printer)) {
        ctx_.prompter->ShowMessage("Print", "The chart could not be printed.", MessageIcon::Error);
        return;
    }
    // The page rectangle starts at the origin and takes the size of the printable area in device
    // pixels; ChartPrintRect fits the image inside it.
    const QRect page(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    p.drawImage(ChartPrintRect(image.size(), page), image);
    p.end();
}

void TReportsForm::Button11Click() {
    const QImage image = ActiveChartImage();
    if (image.isNull())
        return;
    // The dialog opens in the desktop's documents folder, or in the home folder when that folder
    // is not set.
    const std::string docs = XdgUserDir("DOCUMENTS");
    const std::optional<std::string> name =
        ctx_.prompter->AskFileName({"Save Chart", docs.empty() ? HomeFolder() : docs, ".jpg",
                                    "JPEG Image File (*.jpg)|*.jpg|Bitmaps (*.bmp)|*.bmp", true});
    if (!name)
        return;
    QString error;
    // Any failure shows the error text that SaveChartPicture reports.
    if (!SaveChartPicture(image, QString::fromStdString(*name), &error))
        ctx_.prompter->ShowMessage("Save", error.toStdString(), MessageIcon::Error);
}

// Widens the shown sub-tab's window to all rows and redraws it. For example, 30 trend rows give
// {0, 29, 29}, and no rows or a missing hook give {0, 0, 0}. On Applications, Reset does nothing.
void TReportsForm::Button9Click() {
    const int sub = pageControl2_->currentIndex();
    if (sub == Trend) {
        const int last = analytics.TrendRows ? std::max(0, analytics.TrendRows() - 1) : 0;
        rangeBar2_->SetRange({0, last, last});
        if (analytics.DisplayChange)
            analytics.DisplayChange();
    } else if (sub == VarnTrend) {
        const int last = analytics.VarnRows ? std::max(0, analytics.VarnRows() - 1) : 0;
        rangeBar1_->SetRange({0, last, last});
        if (analytics.DisplayVarnChange)
            analytics.DisplayVarnChange();
    }
}

// Both boxes are read on every click, so a click on either one applies both settings to the trend
// and Varn charts.
void TReportsForm::CheckBox3Click() {
    if (analytics.GridLines)
        analytics.GridLines(checkBox3_->isChecked(), checkBox4_->isChecked());
}

void TReportsForm::CheckBox4Click() {
    CheckBox3Click();
}

// Connected to textEdited, so only the user's typing redraws, and setting the text from code does
// not.
void TReportsForm::Edit1KeyUp() {
    if (analytics.Note)
        analytics.Note(edit1_->text());
}

} // namespace wd
