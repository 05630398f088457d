/*
 * Hot tracking for the file list: while the shared flag is on, the row under the mouse becomes the
 * current, selected row and the list takes focus. The flag belongs to the caller and follows the
 * check box. A mouse press with Shift or Ctrl turns it off until a plain press, a box click or
 * Resume turns it on again.
 */
#include "viewer/main/browser/hot_track.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QTreeView>

namespace wd {

HotTrack::HotTrack(QTreeView *list, QCheckBox *box, bool &active, QObject *parent)
    : QObject(parent), list_(list), box_(box), active_(&active) {
    list_->setMouseTracking(true);
    list_->viewport()->installEventFilter(this);
    connect(list_, &QAbstractItemView::entered, this,
            [this](const QModelIndex &i) { ExplorerListview1HotChange(i); });
    // When the mouse is over the viewport but no row, the empty index deselects the previously
    // tracked row.
    connect(list_, &QAbstractItemView::viewportEntered, this, [this] { ExplorerListview1HotChange({}); });
    connect(box_, &QCheckBox::clicked, this, [this](bool on) { CheckBox6Click(on); });
}

void HotTrack::CheckBox6Click(bool checked) {
    *active_ = checked;
}

void HotTrack::Resume() {
    *active_ = box_->isChecked();
}

void HotTrack::ExplorerListview1HotChange(const QModelIndex &hot) {
    if (!*active_)
        return;
    QItemSelectionModel *selection = list_->selectionModel();
    // The row is taken at column 0, so hovering any cell selects the whole row.
    const QModelIndex row = hot.isValid() ? hot.sibling(hot.row(), 0) : QModelIndex();
    // The previous row is only deselected when the mouse has moved to a different row.
    if (hot_.isValid() && QModelIndex(hot_) != row)
        selection->select(hot_, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    if (row.isValid()) {
        list_->setFocus();
        selection->setCurrentIndex(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    hot_ = row;
}

bool HotTrack::eventFilter(QObject *watched, QEvent *event) {
    // Only with the box checked: a press without Shift or Ctrl turns tracking back on. The base
    // result is returned, so the press still reaches the view.
    if (event->type() == QEvent::MouseButtonPress && box_->isChecked()) {
        const auto *press = static_cast<QMouseEvent *>(event);
        *active_ = !(press->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
    }
    return QObject::eventFilter(watched, event);
}

} // namespace wd
