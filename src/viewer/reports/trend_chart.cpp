/*
 * Fills a weekly trend chart from a TrendChartModel: the constructor adds four lines once, and
 * SetModel fills them by index, so the two must keep the same order.
 */
#include "viewer/reports/trend_chart.h"

#include "components/qt_color.h"

namespace wd {

TrendChartView::TrendChartView(QWidget *parent) : AnalyticsChartView(parent) {
    AddLine("Engaged Hours    ", Qt::red, 1);
    AddLine("Elapsed Hours", Qt::blue, 1);
    AddLine("Engaged Avg. %", QColor(128, 0, 0), 2);
    AddLine("Running Avg. %", ToQColor(4227072), 2);
    SetTexts("Weekly Engagement Trend", {});
}

void TrendChartView::SetModel(const TrendChartModel &model) {
    QVector<QPair<int, QString>> labels;
    for (const TrendPoint &p : model.Points)
        labels.push_back({p.X, p.Label});
    ResetWeeks(labels, "No week of the selected users reaches the minimum time.");
    for (const TrendPoint &p : model.Points) {
        Line(0)->append(p.X, p.EngagedHours);
        Line(1)->append(p.X, p.ElapsedHours);
        if (p.EngagedPercent)
            Line(2)->append(p.X, *p.EngagedPercent);
        Line(3)->append(p.X, p.RunningPercent);
    }
    MarkLonePoints();
    FitValues(100);
    SetTexts(model.Title, model.Footer);
}

} // namespace wd
