#include "viewer/reports/reports_form.h"

#include "viewer/main/viewer_context.h"

#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

namespace wd {

TReportsForm::TReportsForm(ViewerContext &ctx, QWidget *parent) : QWidget(parent), ctx_(ctx) {
    setObjectName("ReportsForm");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    auto *title = new QLabel(tr("Reports - Analytics"), this);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    layout->addStretch(1);
}

void TReportsForm::ShowInPanel(QWidget *panel) {
    if (parentWidget() != panel) {
        setParent(panel);
        if (panel->layout())
            panel->layout()->addWidget(this);
    }
    show();
}

void TReportsForm::HideCharts() {}

void TReportsForm::HideWebPanel() {}

void TReportsForm::PageControlChange() {
    (void)ctx_;
}

} // namespace wd
