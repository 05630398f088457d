// The pie of the Charts section: flat slices with their labels and colours, two title lines.
#pragma once

#include "viewer/main/figures_logic.h"

#include <QChartView>

#include <string>
#include <vector>

namespace wd {

class FiguresPie : public QChartView {
public:
    explicit FiguresPie(QWidget *parent);
    void ShowPie(const std::vector<PieSlice> &slices, const std::string &title0, const std::string &title1);
    // Labels and values of the slices shown.
    std::vector<PieSlice> Shown() const;
};

} // namespace wd
