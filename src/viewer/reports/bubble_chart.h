// The application engagement chart: one bubble per program (elapsed hours across, engaged percent
// up, size by elapsed time) with the mean bubble, painted here, and the two axis arrows.
#pragma once

#include "viewer/reports/app_analytics.h"

#include <QWidget>

namespace wd {

class BubbleChartWidget : public QWidget {
    Q_OBJECT
public:
    explicit BubbleChartWidget(QWidget *parent = nullptr);

    void SetModel(const BubbleChartModel &model);
    const BubbleChartModel &Model() const { return model_; }
    // Empties the title (the minimum-time slider does this before the redraw).
    void ClearTitle();
    // What the plot area says when there is no bubble to draw; empty while there are bubbles.
    QString EmptyNote() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void Chart3AfterDraw(QPainter &painter) const; // after the bubbles, as the chart's last layer

    BubbleChartModel model_;
};

} // namespace wd
