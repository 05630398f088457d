// A bar with two handles choosing a window [lower, upper] within 0..maximum, labelled
// "Position: <lower> - <upper>". Changes made by the program fire nothing; a drag by the user
// calls changed once per move.
#pragma once

#include <QWidget>

#include <functional>

namespace wd {

// lower <= upper, both within 0..maximum.
struct RangePositions {
    int lower = 0, upper = 0, maximum = 100;
};
RangePositions ClampRange(RangePositions r);

class RangeBar : public QWidget {
public:
    explicit RangeBar(QWidget *parent = nullptr);

    void SetRange(RangePositions r); // fires nothing
    RangePositions Range() const { return range_; }
    QString LabelText() const;
    QSize sizeHint() const override { return {200, 40}; }

    std::function<void()> changed;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QRect Track() const;
    int XOf(int position) const;
    int PositionAt(int x) const;

    RangePositions range_;
    int dragging_ = 0; // 1 lower, 2 upper
};

} // namespace wd
