/*
 * Provides the frame the weekly line charts share: a white chart with a week category axis at the
 * bottom, a value axis on the left, a footer text item and a ChartNote over the plot. Lines are
 * added with AddLine and attached to both axes. ResetWeeks empties every line and relabels the
 * week axis. Once the lines are filled, MarkLonePoints has to run before FitValues, because
 * FitValues only makes room below 0 for lines that show markers. PlaceFooter keeps the footer
 * centred under the plot and reserves room for it, both when the texts change and on every resize.
 */
#include "viewer/reports/analytics_chart_view.h"

#include "viewer/reports/chart_note.h"

#include <QCategoryAxis>
#include <QGraphicsSimpleTextItem>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace wd {

namespace {

// Below 0 on the value axis while markers show, as a share of its top.
constexpr double kMarkerRoom = 0.08;

// Turns each "\r" into a newline, so "\r" breaks a line in the title, the footer and the week
// labels alike; SetTexts then turns the title's newlines into "<br>".
QString Broken(QString text) {
    return text.replace('\r', '\n');
}

} // namespace

AnalyticsChartView::AnalyticsChartView(QWidget *parent)
    : QChartView(parent), weekAxis_(new QCategoryAxis), valueAxis_(new QValueAxis),
      footerItem_(new QGraphicsSimpleTextItem), note_(new ChartNote(chart())) {
    setRenderHint(QPainter::Antialiasing);
    setMinimumSize(320, 240);
    QChart *c = chart();
    c->setBackgroundBrush(Qt::white);
    c->setBackgroundRoundness(0);
    c->legend()->setAlignment(Qt::AlignTop);
    weekAxis_->setTitleText("Calendar Week");
    weekAxis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    valueAxis_->setLabelFormat("%.0f");
    c->addAxis(weekAxis_, Qt::AlignBottom);
    c->addAxis(valueAxis_, Qt::AlignLeft);
    // Parenting the footer to the chart puts it in the chart's scene, so it is drawn with the
    // chart; only PlaceFooter sets where it sits.
    footerItem_->setParentItem(c);
    QFont titleFont = c->titleFont();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    c->setTitleFont(titleFont);
}

QLineSeries *AnalyticsChartView::AddLine(const QString &name, const QColor &color, int width) {
    auto *series = new QLineSeries;
    series->setName(name);
    series->setPen(QPen(color, width));
    series->setPointsVisible(false);
    chart()->addSeries(series);
    series->attachAxis(weekAxis_);
    series->attachAxis(valueAxis_);
    lines_.push_back(series);
    return series;
}

QString AnalyticsChartView::TitleText() const {
    return chart()->title();
}

void AnalyticsChartView::SetTexts(const QString &title, const QStringList &footer) {
    chart()->setTitle(Broken(title).replace('\n', "<br>"));
    footer_ = footer;
    footerItem_->setText(Broken(footer.join('\n')));
    PlaceFooter();
}

QString AnalyticsChartView::EmptyNote() const {
    return note_->Text();
}

void AnalyticsChartView::MarkLonePoints() {
    for (QLineSeries *line : lines_) {
        // Only a line with exactly one point shows its marker; lines of zero or several points
        // hide theirs again, so the choice is made afresh on every call.
        line->setPointsVisible(line->count() == 1);
        line->setMarkerSize(8);
    }
}

void AnalyticsChartView::ResetWeeks(const QVector<QPair<int, QString>> &labels, const QString &emptyNote) {
    for (QLineSeries *line : lines_)
        line->clear();
    // With weeks, the note is cleared; without them, the unread note, when set, takes the place of
    // the caller's emptyNote.
    note_->SetText(labels.isEmpty() ? (unreadNote_.isEmpty() ? emptyNote : unreadNote_) : QString());
    // The old categories are removed by label before the new ones go in, so no label from earlier
    // data survives.
    for (const QString &label : weekAxis_->categoriesLabels())
        weekAxis_->remove(label);
    // Labels far apart enough to read: about one per 45 pixels.
    const int step = std::max<int>(1, std::ceil(labels.size() * 45.0 / std::max(200, width())));
    // For example, 30 weeks on a 600 pixel wide view give ceil(30 * 45 / 600) = ceil(2.25) = 3, so
    // every third label shows; a width under 200 counts as 200, and the step is at least 1.
    for (int i = 0; i < labels.size(); ++i)
        if (i % step == 0 || i + 1 == labels.size())
            weekAxis_->append(Broken(labels[i].second) + QString(i, QChar(0x200B)), labels[i].first);
    if (labels.isEmpty()) {
        // A blank category keeps the axis drawn, with its title under it.
        weekAxis_->append(" ", 1);
        weekAxis_->setStartValue(0);
        weekAxis_->setRange(0, 1);
        return;
    }
    weekAxis_->setStartValue(labels.front().first);
    // Half a unit on each side keeps the first and last weeks' points off the plot's edges.
    weekAxis_->setRange(labels.front().first - 0.5, labels.back().first + 0.5);
}

void AnalyticsChartView::FitValues(double minimumTop) {
    double top = minimumTop;
    bool markers = false;
    for (QLineSeries *line : lines_) {
        markers = markers || (line->pointsVisible() && line->count() > 0);
        for (const QPointF &p : line->points())
            top = std::max(top, p.y());
    }
    valueAxis_->setTickType(QValueAxis::TicksFixed);
    // The top gets 5% headroom rounded up to a multiple of 10: a highest point of 47 gives
    // ceil(4.935) * 10 = 50, and minimumTop keeps a floor when the lines are low or empty.
    valueAxis_->setRange(0, std::ceil(top * 1.05 / 10.0) * 10.0);
    valueAxis_->applyNiceNumbers();
    if (markers) {
        // A marker on 0 would be cut in half by the plot's lower edge: the axis starts a little
        // below 0 (more than a marker's half at the chart's least height), its marks still from 0.
        const double interval =
            (valueAxis_->max() - valueAxis_->min()) / std::max(1, valueAxis_->tickCount() - 1);
        // The interval just read is the spacing of the nice ticks before the range moves: 0 to 50
        // with 6 ticks gives 10, and the max guards a tick count of 1.
        valueAxis_->setTickType(QValueAxis::TicksDynamic);
        valueAxis_->setTickAnchor(0);
        valueAxis_->setTickInterval(interval);
        // With a top of 50 the axis starts at -4, while the dynamic ticks anchored at 0 still fall
        // on 0, 10, 20 and so on.
        valueAxis_->setMin(-valueAxis_->max() * kMarkerRoom);
    }
}

void AnalyticsChartView::resizeEvent(QResizeEvent *event) {
    QChartView::resizeEvent(event);
    PlaceFooter();
}

void AnalyticsChartView::PlaceFooter() {
    const QRectF box = footerItem_->boundingRect();
    QChart *c = chart();
    // The bottom margin is the footer's height plus 8 pixels, and the footer sits 6 pixels above
    // the chart's lower edge, centred across its width; its size depends on its text, so this must
    // run after every text change.
    c->setMargins(QMargins(8, 4, 8, int(box.height()) + 8));
    footerItem_->setPos((c->size().width() - box.width()) / 2, c->size().height() - box.height() - 6);
}

} // namespace wd
