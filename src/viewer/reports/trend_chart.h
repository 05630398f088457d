// The weekly engagement trend: engaged and elapsed hours, engaged percent and its running
// average per week.
#pragma once

#include "viewer/reports/analytics_chart_view.h"
#include "viewer/reports/app_analytics.h"

namespace wd {

class TrendChartView : public AnalyticsChartView {
    Q_OBJECT
public:
    explicit TrendChartView(QWidget *parent = nullptr);
    void SetModel(const TrendChartModel &model);
};

} // namespace wd
