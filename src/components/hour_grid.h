// The hour grid: a header row of hours, a column of day labels 76 pixels wide and a row per day,
// with coloured bars over the hours worked. Bars are kept as spans (fractions of a day) and turned
// into pixels at paint time by the mapper the owner gives, so scrolling and resizing only repaint.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace wd {

// The header as it fits in room pixels: "8:00 AM", else "8 AM", else "8" (narrow columns of a
// long day would show clipped pieces of every header).
QString FitHourHeader(const QString &text, const std::function<int(const QString &)> &textWidth, int room);
// The headers of one row in the one form that fits them all, so the row does not mix "9:00 AM"
// with "10 AM".
QStringList FitHourHeaders(const QStringList &texts, const std::function<int(const QString &)> &textWidth,
                           int room);

class HourGrid : public QAbstractScrollArea {
public:
    explicit HourGrid(QWidget *parent = nullptr);

    struct Bar {
        int row = 0; // 0-based day row
        double start = 0, end = 0;
        QColor color;
    };
    // Left and right pixels of a span for a column width; nullopt: not shown.
    using BarMapper =
        std::function<std::optional<std::pair<int, int>>(double start, double end, int columnWidth)>;

    static constexpr int kDayColumnWidth = 76;

    void SetHeaders(const QStringList &hourHeaders); // columns 1..n
    void SetRows(const QStringList &dayLabels);
    void SetBars(std::vector<Bar> bars);
    void SetBarMapper(BarMapper mapper);
    void SetScale(double scale);

    int ColumnCount() const { return static_cast<int>(headers_.size()) + 1; }
    int RowCount() const { return static_cast<int>(rows_.size()); }
    const QStringList &RowLabels() const { return rows_; }
    const QStringList &Headers() const { return headers_; }
    const std::vector<Bar> &Bars() const { return bars_; }
    int ColumnWidth() const;
    int RowHeight() const;
    // The bar's rectangle in viewport coordinates as painted now; empty when not shown.
    QRect BarRect(const Bar &bar) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateScrollRange();
    int RowTop(int row) const;

    QStringList headers_;
    QStringList rows_;
    std::vector<Bar> bars_;
    BarMapper mapper_;
    double scale_ = 1.0;
};

} // namespace wd
