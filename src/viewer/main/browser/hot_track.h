// Hover selection of the file list ("Hot Track"): while HotTrackActive, the row under the mouse
// becomes the focused and selected row. The check box turns it on and off; a mouse-down with Shift
// or Ctrl held pauses it, so that several files can be selected, and a plain one takes it up again.
#pragma once

#include <QObject>
#include <QPersistentModelIndex>

class QCheckBox;
class QTreeView;

namespace wd {

class HotTrack final : public QObject {
public:
    // active is the viewer's HotTrackActive; it starts false whatever the box shows.
    HotTrack(QTreeView *list, QCheckBox *box, bool &active, QObject *parent);

    void CheckBox6Click(bool checked);
    // HotTrackActive as the box gives it (after a purge, which pauses it).
    void Resume();
    // The row under the mouse changed; an invalid index is the list's free space.
    void ExplorerListview1HotChange(const QModelIndex &hot);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTreeView *list_;
    QCheckBox *box_;
    bool *active_;
    QPersistentModelIndex hot_;
};

} // namespace wd
