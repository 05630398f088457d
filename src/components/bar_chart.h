// A bar chart painted by hand: a colour per bar, value marks, a title and footer whose "\r" breaks
// the line, a click on a bar, zoom by a left drag to the right (undo by a drag to the left) and pan
// with the right button.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

namespace wd {

struct ChartBar {
    double value = 0;
    QColor color;
    QString label; // shown under the bar and handed to the click
};

class BarChart : public QWidget {
public:
    explicit BarChart(QWidget *parent = nullptr);

    void SetBars(std::vector<ChartBar> bars);
    void SetTitle(const QString &title) { title_ = title, update(); }
    void SetFooter(const QString &footer) { footer_ = footer, update(); }
    // What the plot area says while there is no bar.
    void SetEmptyNote(const QString &note) { emptyNote_ = note, update(); }
    QString EmptyNote() const { return bars_.empty() ? emptyNote_ : QString(); }
    void Clear();
    const std::vector<ChartBar> &Bars() const { return bars_; }
    QString Title() const { return title_; }
    QString Footer() const { return footer_; }
    // The value axis's marks, from 0 to the top, as drawn.
    QStringList ValueLabels() const;
    // The bars shown: first index and count (all when not zoomed).
    double ViewFirst() const { return viewFirst_; }
    double ViewCount() const { return viewCount_; }
    void ZoomTo(double first, double count);
    void UndoZoom();
    // The bar under a point of the widget; -1 when none.
    int BarAt(QPoint p) const;
    // Draws the chart into a painter of any device (the widget, a picture, a printer).
    void Render(QPainter &p, const QRect &area) const;

    std::function<void(int index)> barClicked;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QRect PlotRect(const QRect &area, const QFontMetrics &fm) const;
    double Scale() const;

    std::vector<ChartBar> bars_;
    QString title_, footer_, emptyNote_;
    double viewFirst_ = 0, viewCount_ = 0; // count 0: everything
    QPoint pressAt_;
    double pressFirst_ = 0;
    Qt::MouseButton pressButton_ = Qt::NoButton;
    QRect rubber_;
};

} // namespace wd
