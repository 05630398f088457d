#include "components/wrapping_row.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace wd {

WrappingRow::~WrappingRow() {
    for (QLayoutItem *item : items_)
        delete item;
}

void WrappingRow::addItem(QLayoutItem *item) {
    items_.push_back(item);
    invalidate();
}

QLayoutItem *WrappingRow::itemAt(int index) const {
    return index >= 0 && index < count() ? items_[static_cast<size_t>(index)] : nullptr;
}

QLayoutItem *WrappingRow::takeAt(int index) {
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem *item = items_[static_cast<size_t>(index)];
    items_.erase(items_.begin() + index);
    invalidate();
    return item;
}

int WrappingRow::count() const {
    return static_cast<int>(items_.size());
}

Qt::Orientations WrappingRow::expandingDirections() const {
    return Qt::Horizontal;
}

bool WrappingRow::hasHeightForWidth() const {
    return true;
}

int WrappingRow::heightForWidth(int width) const {
    return Arrange(QRect(0, 0, width, 0), false);
}

QSize WrappingRow::minimumSize() const {
    // The widest item alone in its row.
    QSize size;
    for (const QLayoutItem *item : items_)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize WrappingRow::sizeHint() const {
    // Everything in one row.
    int width = 0, height = 0, shown = 0;
    for (const QLayoutItem *item : items_) {
        if (item->isEmpty())
            continue;
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
        ++shown;
    }
    const QMargins m = contentsMargins();
    return {width + std::max(0, shown - 1) * Spacing() + m.left() + m.right(), height + m.top() + m.bottom()};
}

void WrappingRow::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    Arrange(rect, true);
}

int WrappingRow::Spacing() const {
    if (spacing() >= 0)
        return spacing();
    const QWidget *owner = parentWidget();
    return owner ? owner->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, owner) : 6;
}

int WrappingRow::Arrange(const QRect &rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = Spacing();
    std::vector<QLayoutItem *> shown;
    for (QLayoutItem *item : items_)
        if (!item->isEmpty())
            shown.push_back(item);
    int x = area.x(), y = area.y(), rowHeight = 0;
    // The rows as [first, end) of shown, each with its height.
    struct Row {
        size_t first, end;
        int height;
    };
    std::vector<Row> rows;
    size_t first = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        const int w = std::min(shown[i]->sizeHint().width(), area.width());
        if (i > first && x + w > area.x() + area.width()) {
            rows.push_back({first, i, rowHeight});
            first = i;
            x = area.x();
            rowHeight = 0;
        }
        x += w + gap;
        rowHeight = std::max(rowHeight, shown[i]->sizeHint().height());
    }
    if (first < shown.size())
        rows.push_back({first, shown.size(), rowHeight});
    for (const Row &row : rows) {
        if (apply) {
            x = area.x();
            for (size_t i = row.first; i < row.end; ++i) {
                const int w = std::min(shown[i]->sizeHint().width(), area.width());
                const int h = shown[i]->sizeHint().height();
                int left = x;
                if (lastAtRight_ && i + 1 == shown.size())
                    left = std::max(x, area.x() + area.width() - w);
                shown[i]->setGeometry(QRect(left, y + (row.height - h) / 2, w, h));
                x += w + gap;
            }
        }
        y += row.height + gap;
    }
    const QMargins m = contentsMargins();
    return (rows.empty() ? 0 : y - gap - area.y()) + m.top() + m.bottom();
}

} // namespace wd
