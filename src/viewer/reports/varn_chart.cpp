/*
 * Shows a VarnChartModel as six week lines. The constructor adds the lines in the order SetModel
 * fills them by index, and SetModel resets the weeks, appends each point, marks lone points and
 * fits the values to the model's LeftMaximum.
 */
#include "viewer/reports/varn_chart.h"

#include "components/qt_color.h"

#include <QValueAxis>

namespace wd {

VarnChartView::VarnChartView(QWidget *parent) : AnalyticsChartView(parent) {
    AddLine("Session %", Qt::blue, 1);
    AddLine("Running Score", ToQColor(8421631), 2);
    AddLine("Prd. App Engaged %", QColor(128, 0, 0), 2);
    AddLine("Document Engaged %", ToQColor(4227072), 2);
    AddLine("Production App %", ToQColor(12615680), 1);
    AddLine("Weekly Score", Qt::red, 1);
    SetTexts("Weekly Progress Tracker", {});
}

void VarnChartView::SetModel(const VarnChartModel &model) {
    QVector<QPair<int, QString>> labels;
    for (const VarnPoint &p : model.Points)
        labels.push_back({p.X, p.Label});
    ResetWeeks(labels, "No week of the selected users in the window.");
    for (const VarnPoint &p : model.Points) {
        // A missing percent adds no point, so those lines break at weeks without default hours or
        // a denominator, while the two score lines have every week.
        if (p.SessionPercent)
            Line(0)->append(p.X, *p.SessionPercent);
        Line(1)->append(p.X, p.RunningScore);
        if (p.ProductionEngaged)
            Line(2)->append(p.X, *p.ProductionEngaged);
        if (p.DocumentEngaged)
            Line(3)->append(p.X, *p.DocumentEngaged);
        if (p.ProductionShare)
            Line(4)->append(p.X, *p.ProductionShare);
        Line(5)->append(p.X, p.Score);
    }
    MarkLonePoints();
    FitValues(model.LeftMaximum);
    SetTexts(model.Title, model.Footer);
}

} // namespace wd
