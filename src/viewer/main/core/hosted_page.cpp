/*
 * Moves a page into a panel only when its parent differs, adds it to the panel's layout if there
 * is one, then shows it.
 */
#include "viewer/main/core/hosted_page.h"

#include <QLayout>
#include <QWidget>

namespace wd {

void ShowPageInPanel(QWidget &page, QWidget *panel) {
    if (page.parentWidget() != panel) {
        page.setParent(panel);
        if (panel && panel->layout())
            panel->layout()->addWidget(&page);
    }
    page.show();
}

} // namespace wd
