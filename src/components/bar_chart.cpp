#include "components/bar_chart.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace wd {

namespace {

QStringList Lines(const QString &text) {
    return text.isEmpty() ? QStringList() : text.split(QRegularExpression("\r\n|\r|\n"));
}

double NiceTop(double v) {
    if (v <= 0)
        return 1;
    const double step = std::pow(10.0, std::floor(std::log10(v)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * step >= v)
            return m * step;
    return 10 * step;
}

constexpr int kValueMarks = 5;

// Decimals enough to tell the marks apart (a step of 0.005 needs three), at least two below 5.
int ValueDecimals(double top) {
    const double step = top / kValueMarks;
    int decimals = top < 5 ? 2 : 1;
    while (decimals < 6) {
        const double scaled = step * std::pow(10.0, decimals);
        if (std::abs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, scaled))
            break;
        ++decimals;
    }
    return decimals;
}

} // namespace

BarChart::BarChart(QWidget *parent) : QWidget(parent) {
    setMouseTracking(false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setMinimumSize(120, 80);
}

void BarChart::SetBars(std::vector<ChartBar> bars) {
    bars_ = std::move(bars);
    viewFirst_ = 0;
    viewCount_ = 0;
    update();
}

void BarChart::Clear() {
    bars_.clear();
    title_.clear();
    footer_.clear();
    viewFirst_ = viewCount_ = 0;
    update();
}

void BarChart::ZoomTo(double first, double count) {
    const double n = static_cast<double>(bars_.size());
    count = std::clamp(count, 1.0, std::max(1.0, n));
    viewFirst_ = std::clamp(first, 0.0, std::max(0.0, n - count));
    viewCount_ = count;
    update();
}

void BarChart::UndoZoom() {
    viewFirst_ = viewCount_ = 0;
    update();
}

double BarChart::Scale() const {
    double top = 0;
    for (const ChartBar &b : bars_)
        top = std::max(top, b.value);
    return NiceTop(top * 1.1);
}

QStringList BarChart::ValueLabels() const {
    const double top = Scale();
    const int decimals = ValueDecimals(top);
    QStringList marks;
    for (int i = 0; i <= kValueMarks; ++i)
        marks << QString::number(top * i / kValueMarks, 'f', decimals);
    return marks;
}

QRect BarChart::PlotRect(const QRect &area, const QFontMetrics &fm) const {
    const int line = fm.height();
    const int titleH = (static_cast<int>(Lines(title_).size()) + 1) * line;
    const int footH = (static_cast<int>(Lines(footer_).size()) + 1) * line;
    const int left = fm.horizontalAdvance("00000.0") + 10;
    return QRect(area.left() + left, area.top() + titleH, std::max(10, area.width() - left - 16),
                 std::max(10, area.height() - titleH - footH - line));
}

void BarChart::Render(QPainter &p, const QRect &area) const {
    p.save();
    p.fillRect(area, Qt::white);
    const QFontMetrics fm(p.font());
    const QRect plot = PlotRect(area, fm);
    if (const QString note = EmptyNote(); !note.isEmpty()) {
        p.setPen(Qt::gray);
        p.drawText(plot, Qt::AlignCenter | Qt::TextWordWrap, note);
        p.setPen(Qt::black);
    }
    // Title centred on top, footer left-aligned at the bottom.
    int y = area.top() + fm.ascent() + 4;
    QFont bold = p.font();
    bold.setBold(true);
    p.setFont(bold);
    for (const QString &l : Lines(title_)) {
        p.drawText(area.left() + (area.width() - QFontMetrics(bold).horizontalAdvance(l)) / 2, y, l);
        y += fm.height();
    }
    p.setFont(QFont(bold.family(), bold.pointSize()));
    const QStringList foot = Lines(footer_);
    int fy = area.bottom() - 4 - (static_cast<int>(foot.size()) - 1) * fm.height();
    for (const QString &l : foot) {
        p.drawText(area.left() + 8, fy, l);
        fy += fm.height();
    }
    // Axis with grid lines.
    const double top = Scale();
    const QStringList marks = ValueLabels();
    p.setPen(QColor(0xC0, 0xC0, 0xC0));
    for (int i = 0; i <= kValueMarks; ++i) {
        const int gy = plot.bottom() - static_cast<int>(std::lround(plot.height() * i / double(kValueMarks)));
        p.drawLine(plot.left(), gy, plot.right(), gy);
        p.setPen(Qt::black);
        p.drawText(area.left() + 2, gy - fm.height() / 2, plot.left() - area.left() - 6, fm.height(),
                   Qt::AlignRight | Qt::AlignVCenter, marks[i]);
        p.setPen(QColor(0xC0, 0xC0, 0xC0));
    }
    p.setPen(Qt::black);
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());
    const double count = viewCount_ > 0 ? viewCount_ : static_cast<double>(bars_.size());
    if (count > 0) {
        const double slot = plot.width() / count;
        p.setClipRect(plot.adjusted(0, -fm.height() - 2, 1, fm.height() + 2));
        for (size_t i = 0; i < bars_.size(); ++i) {
            const double x = plot.left() + (static_cast<double>(i) - viewFirst_) * slot;
            if (x + slot < plot.left() || x > plot.right())
                continue;
            const ChartBar &b = bars_[i];
            const int h = static_cast<int>(std::lround(plot.height() * std::clamp(b.value / top, 0.0, 1.0)));
            const QRectF bar(x + slot * 0.15, plot.bottom() - h, slot * 0.7, h);
            QLinearGradient g(bar.topLeft(), bar.topRight());
            g.setColorAt(0, b.color.lighter(150));
            g.setColorAt(1, b.color);
            p.fillRect(bar, g);
            p.setPen(b.color.darker(150));
            p.drawRect(bar);
            // The value mark above the bar.
            p.setPen(Qt::black);
            const QString mark = QString::number(b.value, 'f', 2);
            if (fm.horizontalAdvance(mark) <= slot * 1.4 || count <= 12)
                p.drawText(QRectF(x, bar.top() - fm.height() - 1, slot, fm.height()), Qt::AlignCenter, mark);
        }
    }
    p.restore();
}

int BarChart::BarAt(QPoint pt) const {
    const QRect plot = PlotRect(rect(), fontMetrics());
    const double count = viewCount_ > 0 ? viewCount_ : static_cast<double>(bars_.size());
    if (count <= 0 || !plot.adjusted(0, -fontMetrics().height(), 0, 0).contains(pt))
        return -1;
    const int i = static_cast<int>(std::floor((pt.x() - plot.left()) / (plot.width() / count) + viewFirst_));
    return i >= 0 && i < static_cast<int>(bars_.size()) ? i : -1;
}

void BarChart::paintEvent(QPaintEvent *) {
    QPainter p(this);
    Render(p, rect());
    if (!rubber_.isNull()) {
        p.setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
        p.drawRect(rubber_.normalized());
    }
}

void BarChart::mousePressEvent(QMouseEvent *e) {
    pressAt_ = e->position().toPoint();
    pressButton_ = e->button();
    pressFirst_ = viewFirst_;
}

void BarChart::mouseMoveEvent(QMouseEvent *e) {
    const QPoint at = e->position().toPoint();
    if (pressButton_ == Qt::LeftButton) {
        rubber_ = QRect(pressAt_, at);
        update();
    } else if (pressButton_ == Qt::RightButton && !bars_.empty()) {
        const QRect plot = PlotRect(rect(), fontMetrics());
        const double count = viewCount_ > 0 ? viewCount_ : static_cast<double>(bars_.size());
        if (viewCount_ <= 0)
            viewCount_ = count;
        ZoomTo(pressFirst_ - (at.x() - pressAt_.x()) / (plot.width() / count), count);
    }
}

void BarChart::mouseReleaseEvent(QMouseEvent *e) {
    const QPoint at = e->position().toPoint();
    const int dx = at.x() - pressAt_.x();
    rubber_ = QRect();
    if (pressButton_ == Qt::LeftButton) {
        if (std::abs(dx) < 4) {
            const int i = BarAt(at);
            if (i >= 0 && barClicked)
                barClicked(i);
        } else if (dx > 0) {
            const QRect plot = PlotRect(rect(), fontMetrics());
            const double count = viewCount_ > 0 ? viewCount_ : static_cast<double>(bars_.size());
            const double slot = plot.width() / std::max(1.0, count);
            const double from = viewFirst_ + (std::min(at.x(), pressAt_.x()) - plot.left()) / slot;
            ZoomTo(from, std::abs(dx) / slot);
        } else {
            UndoZoom();
        }
    }
    pressButton_ = Qt::NoButton;
    update();
}

} // namespace wd
