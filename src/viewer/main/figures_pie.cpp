/*
 * A chart view for the pie. Each ShowPie replaces every series and titles the chart with one or
 * two lines, and Shown reads the slices back with their colours.
 */
#include "viewer/main/figures_pie.h"

#include "components/qt_color.h"

#include <QChart>
#include <QPieSeries>
#include <QPieSlice>

namespace wd {

FiguresPie::FiguresPie(QWidget *parent) : QChartView(parent) {
    setObjectName("FiguresPie");
    setRenderHint(QPainter::Antialiasing);
    chart()->legend()->setAlignment(Qt::AlignRight);
    chart()->setAnimationOptions(QChart::NoAnimation);
}

void FiguresPie::ShowPie(const std::vector<PieSlice> &slices, const std::string &title0,
                         const std::string &title1) {
    // Old slices go first, so an empty list leaves only the title.
    chart()->removeAllSeries();
    QString title = QString::fromStdString(title0);
    // The second title line is joined to the first with a newline.
    if (!title1.empty())
        title += "\n" + QString::fromStdString(title1);
    chart()->setTitle(title);
    if (slices.empty())
        return;
    auto *series = new QPieSeries(chart());
    for (const PieSlice &s : slices) {
        QPieSlice *slice = series->append(QString::fromStdString(s.label), s.value);
        slice->setColor(ToQColor(s.color));
        slice->setLabelVisible(true);
    }
    chart()->addSeries(series);
}

std::vector<PieSlice> FiguresPie::Shown() const {
    std::vector<PieSlice> out;
    // Only pie series add slices, and any other kind of series is skipped.
    for (QAbstractSeries *a : chart()->series())
        if (auto *series = qobject_cast<QPieSeries *>(a))
            for (QPieSlice *s : series->slices()) {
                const QColor c = s->color();
                out.push_back({s->label().toStdString(), s->value(), FromQColor(c)});
            }
    return out;
}

} // namespace wd
