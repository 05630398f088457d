/*
 * Creates widgets owned by their parent: a frameless QFrame named for later lookup, and a label
 * with its font made bold.
 */
#include "viewer/main/core/pane_widgets.h"

#include <QFrame>
#include <QLabel>

namespace wd {

QFrame *NamedPane(const char *name, QWidget *parent) {
    auto *f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::NoFrame);
    return f;
}

QLabel *CaptionLabel(const QString &text, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace wd
