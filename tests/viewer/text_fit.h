// Texts that do not fit their boxes: labels, buttons, check boxes and radio buttons (their size
// hint holds the text with its margins and indicator), header sections and the visible cells of
// item views (the font's advance of the text plus the style's margins), and pictures of icon lists
// cut by their view's edge. One helper, so every
// window and page of the viewer is held to the same measure.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QStyle>
#include <QTreeView>

#include <algorithm>
#include <string>
#include <vector>

namespace wd::test {

struct TextMisfit {
    std::string where; // object name (or class) and, for grids, the cell
    std::string text;
    int need = 0, have = 0;
};

inline std::string WidgetName(const QWidget *w) {
    const QString name = w->objectName();
    return (name.isEmpty() ? QString(w->metaObject()->className()) : name).toStdString();
}

// Every visible text below root (root included) that is wider than its box.
inline std::vector<TextMisfit> TextMisfits(QWidget *root) {
    std::vector<TextMisfit> out;
    QList<QWidget *> all = root->findChildren<QWidget *>();
    all.prepend(root);
    for (QWidget *w : all) {
        if (!w->isVisible() || w->width() <= 1)
            continue;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (label->text().isEmpty() || label->wordWrap() || label->textFormat() == Qt::RichText)
                continue;
            const QMargins m = label->contentsMargins();
            // A label of several lines needs the width of its widest line.
            int widest = 0;
            for (const QString &line : label->text().split('\n'))
                widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
            const int need = widest + m.left() + m.right() + 2 * label->margin() + 2 * label->frameWidth();
            if (need > label->width())
                out.push_back({WidgetName(label), label->text().toStdString(), need, label->width()});
            // A label placed by hand may also run past the edge of what holds it.
            else if (QWidget *holder = label->parentWidget(); holder && !holder->layout()) {
                const int shownTo = holder->width() - label->x();
                const int textTo = m.left() + label->fontMetrics().horizontalAdvance(label->text());
                if (textTo > shownTo && label->alignment() & Qt::AlignLeft)
                    out.push_back({WidgetName(label) + " past its holder's edge", label->text().toStdString(),
                                   textTo, shownTo});
            }
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            if (button->text().isEmpty() || button->parent()->inherits("QAbstractSpinBox") ||
                button->inherits("QToolButton"))
                continue;
            // The size hint of a push button has a minimum width of its own; the text is what counts.
            const QSize hint = button->sizeHint();
            if (hint.width() > button->width())
                out.push_back(
                    {WidgetName(button), button->text().toStdString(), hint.width(), button->width()});
        } else if (auto *header = qobject_cast<QHeaderView *>(w)) {
            const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            QAbstractItemModel *model = header->model();
            if (!model)
                continue;
            for (int s = 0; s < header->count(); ++s) {
                if (header->isSectionHidden(s) || header->sectionSize(s) <= 0)
                    continue;
                const QString text = model->headerData(s, header->orientation()).toString();
                const int need = header->fontMetrics().horizontalAdvance(text) + margin;
                if (header->orientation() == Qt::Horizontal && need > header->sectionSize(s))
                    out.push_back({WidgetName(header->parentWidget()) + " header " + std::to_string(s),
                                   text.toStdString(), need, header->sectionSize(s)});
            }
        } else if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
            QAbstractItemModel *model = view->model();
            if (!model)
                continue;
            // Pictures in a list of icons: an item may not run past the view's right edge.
            if (auto *icons = qobject_cast<QListView *>(view)) {
                if (icons->viewMode() != QListView::IconMode)
                    continue;
                const QRect shown = icons->viewport()->rect();
                for (int r = 0; r < model->rowCount(); ++r) {
                    const QRect item = icons->visualRect(model->index(r, icons->modelColumn()));
                    if (item.isValid() && shown.intersects(item) && item.right() > shown.right())
                        out.push_back(
                            {WidgetName(icons) + " item " + std::to_string(r) + " past its view's edge",
                             model->index(r, icons->modelColumn()).data().toString().toStdString(),
                             item.right() + 1, shown.width()});
                }
                continue;
            }
            const int margin =
                2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
            const QRect shown = view->viewport()->rect();
            const auto *tree = qobject_cast<QTreeView *>(view);
            // Trees scroll sideways; their first column is as wide as its widest row.
            for (int r = 0; r < model->rowCount(); ++r)
                for (int c = tree ? 1 : 0; c < model->columnCount(); ++c) {
                    const QModelIndex i = model->index(r, c);
                    const QRect cell = view->visualRect(i);
                    if (!cell.isValid() || !shown.intersects(cell) || cell.width() <= 0)
                        continue;
                    const QString text = i.data(Qt::DisplayRole).toString();
                    if (text.isEmpty())
                        continue;
                    const int need = view->fontMetrics().horizontalAdvance(text) + margin;
                    if (need > cell.width())
                        out.push_back(
                            {WidgetName(view) + " cell " + std::to_string(r) + "," + std::to_string(c),
                             text.toStdString(), need, cell.width()});
                }
        }
    }
    // Labels placed by hand under a grid's columns: a text must end before its neighbour begins.
    for (QWidget *parent : all) {
        std::vector<QLabel *> labels;
        for (QLabel *l : parent->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
            if (l->isVisible() && !l->text().isEmpty() && !l->wordWrap())
                labels.push_back(l);
        for (QLabel *a : labels)
            for (QLabel *b : labels) {
                if (a == b || b->x() <= a->x() || a->y() + a->height() <= b->y() ||
                    b->y() + b->height() <= a->y())
                    continue;
                const int end =
                    a->x() + a->contentsMargins().left() + a->fontMetrics().horizontalAdvance(a->text());
                if (end > b->x())
                    out.push_back({WidgetName(a) + " runs into " + WidgetName(b), a->text().toStdString(),
                                   end - a->x(), b->x() - a->x()});
            }
    }
    return out;
}

} // namespace wd::test
