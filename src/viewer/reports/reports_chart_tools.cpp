// The chart tools of "Trend" and "Varn Trend": print, save, reset of the week window, grid lines
// and the note.
#include "components/range_bar.h"
#include "viewer/reports/reports_form.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>

namespace wd {

namespace {

enum SubTab { Applications = 0, Trend, VarnTrend };

} // namespace

void TReportsForm::Button12Click() {
    // Printing and saving go through the chart picture writer of the charts pane.
}

void TReportsForm::Button11Click() {}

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

void TReportsForm::CheckBox3Click() {
    if (analytics.GridLines)
        analytics.GridLines(checkBox3_->isChecked(), checkBox4_->isChecked());
}

void TReportsForm::CheckBox4Click() {
    CheckBox3Click();
}

void TReportsForm::Edit1KeyUp() {
    if (analytics.Note)
        analytics.Note(edit1_->text());
}

} // namespace wd
