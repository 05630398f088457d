// The pie of the Charts section: flat slices with their labels and colours, two title lines, the
// footnote under it, an optional background gradient, and a hook that draws over each paint.
#pragma once

#include "viewer/main/documents/figures_logic.h"

#include <QChartView>
#include <QImage>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wd {

class FiguresPie : public QChartView {
public:
    explicit FiguresPie(QWidget *parent);
    void ShowPie(const std::vector<PieSlice> &slices, const std::string &title0, const std::string &title1);
    // Labels and values of the slices shown.
    std::vector<PieSlice> Shown() const;

    // Left-aligned lines at the bottom, in Arial.
    void SetFootnote(std::vector<std::string> lines);
    const std::vector<std::string> &Footnote() const { return footnote_; }
    // Top and bottom colours ($00BBGGRR); off: a white background.
    void SetGradient(bool on, uint32_t top, uint32_t bottom);
    bool GradientOn() const { return gradient_; }
    // Room kept right of the pie and its legend, in percent of the chart's width and at least
    // atLeast pixels.
    void SetRightMargin(int percent, int atLeast = 0);
    // Called after every paint with a painter on the chart's surface.
    void SetAfterDraw(std::function<void(QPainter &, QSize)> f) { afterDraw_ = std::move(f); }
    // The chart as it is on screen, drawn in memory.
    QImage RenderPicture();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void ApplyMargins();

    std::vector<std::string> footnote_;
    bool gradient_ = false;
    int rightMarginPercent_ = 0, rightMarginAtLeast_ = 0;
    std::function<void(QPainter &, QSize)> afterDraw_;
};

} // namespace wd
