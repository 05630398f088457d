/*
 * Draws a pie from PieSlice values with a title of one or two lines, then paints a footnote and an
 * optional caller hook over the chart. ShowPie replaces the chart's series on each call, and Shown
 * reads the slices back from the chart. SetFootnote, SetRightMargin and the resize event all go
 * through ApplyMargins, which keeps room at the bottom for each non-empty footnote line and at the
 * right for the requested share of the width. paintEvent lets the chart paint first, so the
 * footnote and the hook end up on top of it.
 */
#include "viewer/main/figures/figures_pie.h"

#include "components/qt_color.h"

#include <QChart>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>

#include <algorithm>

namespace wd {

namespace {

// ApplyMargins and paintEvent both use this font, so the room kept below the chart matches the
// height of the lines drawn there.
QFont FootnoteFont() {
    QFont f("Arial");
    f.setPointSize(8);
    return f;
}

} // namespace

FiguresPie::FiguresPie(QWidget *parent) : QChartView(parent) {
    setObjectName("FiguresPie");
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    chart()->legend()->setAlignment(Qt::AlignRight);
    chart()->setAnimationOptions(QChart::NoAnimation);
    chart()->setBackgroundRoundness(0);
    chart()->layout()->setContentsMargins(0, 0, 0, 0); // the background reaches the edges
    QFont title("Arial");
    title.setPointSize(10);
    chart()->setTitleFont(title);
    // Starts with the gradient off, which gives a white background and leaves gradient_ false.
    SetGradient(false, 0x00FFFFFF, 0x00FFFFFF);
}

void FiguresPie::ShowPie(const std::vector<PieSlice> &slices, const std::string &title0,
                         const std::string &title1) {
    // The previous pie goes first, so an empty slice list leaves only the title on the chart.
    chart()->removeAllSeries();
    // The chart draws its title as rich text, where a line break is "<br>", not "\n".
    QString title = QString::fromStdString(title0).toHtmlEscaped();
    if (!title1.empty())
        title += "<br>" + QString::fromStdString(title1).toHtmlEscaped();
    chart()->setTitle(title);
    if (slices.empty())
        return;
    auto *series = new QPieSeries(chart());
    // In Qt, angle 0 is at twelve o'clock and angles run clockwise, so this is a full turn that
    // starts a quarter turn clockwise from the top.
    series->setPieStartAngle(90);
    series->setPieEndAngle(450);
    for (const PieSlice &s : slices) {
        // Slices keep the order of the input, and Shown returns them in that same order.
        QPieSlice *slice = series->append(QString::fromStdString(s.label), s.value);
        slice->setColor(ToQColor(s.color));
        slice->setLabelVisible(true);
    }
    chart()->addSeries(series);
}

std::vector<PieSlice> FiguresPie::Shown() const {
    std::vector<PieSlice> out;
    // Walks every series on the chart and skips any that is not a pie series.
    for (QAbstractSeries *a : chart()->series())
        if (auto *series = qobject_cast<QPieSeries *>(a))
            for (QPieSlice *s : series->slices()) {
                const QColor c = s->color();
                out.push_back({s->label().toStdString(), s->value(), FromQColor(c)});
            }
    return out;
}

void FiguresPie::SetFootnote(std::vector<std::string> lines) {
    footnote_ = std::move(lines);
    // The margins are set before the repaint, because the number of non-empty footnote lines sets
    // the bottom margin.
    ApplyMargins();
    viewport()->update();
}

void FiguresPie::SetGradient(bool on, uint32_t top, uint32_t bottom) {
    gradient_ = on;
    if (!on) {
        chart()->setBackgroundBrush(Qt::white);
        return;
    }
    // Spread over the whole chart, whatever its size.
    QLinearGradient g(0, 1, 0, 0);
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, ToQColor(bottom));
    g.setColorAt(1, ToQColor(top));
    chart()->setBackgroundBrush(g);
}

void FiguresPie::SetRightMargin(int percent, int atLeast) {
    if (percent == rightMarginPercent_ && atLeast == rightMarginAtLeast_)
        return; // a paint sets it: an unchanged layout asks for no new paint
    rightMarginPercent_ = percent;
    rightMarginAtLeast_ = atLeast;
    ApplyMargins();
}

void FiguresPie::ApplyMargins() {
    const QFontMetrics fm(FootnoteFont());
    int lines = 0;
    // Empty lines are skipped here just as paintEvent skips them, so only lines that are drawn
    // take up room.
    for (const std::string &l : footnote_)
        lines += l.empty() ? 0 : 1;
    // Example: two non-empty lines with a line spacing of 13 give a bottom margin of 6 + 26 = 32.
    const int bottom = 6 + lines * fm.lineSpacing();
    // Integer percent of the current width, with atLeast as a floor. Example: width 500, 20
    // percent and atLeast 120 give max(100, 120) = 120, so the right margin is 126.
    const int right = std::max(width() * rightMarginPercent_ / 100, rightMarginAtLeast_);
    chart()->setMargins(QMargins(6, 6, 6 + right, bottom));
}

QImage FiguresPie::RenderPicture() {
    // grab() renders the widget through its paintEvent, so the picture includes the footnote and
    // whatever the hook draws.
    return grab().toImage();
}

void FiguresPie::paintEvent(QPaintEvent *event) {
    // The chart paints first, so everything below is drawn over it.
    QChartView::paintEvent(event);
    QPainter p(viewport());
    p.setFont(FootnoteFont());
    p.setPen(Qt::black);
    const QFontMetrics fm(p.font());
    // Baseline of the bottom line, 8 pixels above the viewport's bottom edge. The footnote is
    // drawn from its last line upward.
    int y = viewport()->height() - 8 - fm.descent();
    for (auto it = footnote_.rbegin(); it != footnote_.rend(); ++it) {
        if (it->empty())
            continue;
        p.drawText(8, y, QString::fromStdString(*it));
        y -= fm.lineSpacing();
    }
    if (afterDraw_)
        afterDraw_(p, viewport()->size());
}

void FiguresPie::resizeEvent(QResizeEvent *event) {
    QChartView::resizeEvent(event);
    // The width has changed, so the right margin based on a percentage is worked out again.
    ApplyMargins();
}

} // namespace wd
