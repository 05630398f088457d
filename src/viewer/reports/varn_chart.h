// The weekly progress chart: session percent, the three usage percents, the weekly score and the
// running score per week.
#pragma once

#include "viewer/reports/analytics_chart_view.h"
#include "viewer/reports/varn_analytics.h"

namespace wd {

class VarnChartView : public AnalyticsChartView {
    Q_OBJECT
public:
    explicit VarnChartView(QWidget *parent = nullptr);
    void SetModel(const VarnChartModel &model);
};

} // namespace wd
