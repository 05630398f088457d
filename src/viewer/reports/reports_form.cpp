#include "viewer/reports/reports_form.h"

#include "viewer/main/hosted_page.h"
#include "viewer/main/viewer_context.h"
#include "viewer/reports/teskavon_tab.h"

#include <QLabel>
#include <QLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace wd {

TReportsForm::TReportsForm(ViewerContext &ctx, QWidget *parent) : QWidget(parent), ctx_(ctx) {
    setObjectName("ReportsForm");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *header = new QLabel(tr("Reports - Analytics"), this);
    header->setObjectName("HeaderPanel");
    header->setFrameShape(QFrame::Panel);
    header->setFrameShadow(QFrame::Sunken);
    header->setContentsMargins(6, 2, 6, 2);
    QFont f = header->font();
    f.setBold(true);
    header->setFont(f);
    layout->addWidget(header);
    auto *pages = new QTabWidget(this);
    pages->setObjectName("PageControl1");
    for (const char *name : {"Active History", "Analytics", "Timeline"})
        pages->addTab(new QWidget(pages), tr(name));
    AddTeskavonTab(ctx_, pages);
    layout->addWidget(pages, 1);
}

void TReportsForm::ShowInPanel(QWidget *panel) {
    ShowPageInPanel(*this, panel);
}

void TReportsForm::HideCharts() {}

void TReportsForm::HideWebPanel() {}

void TReportsForm::PageControlChange() {
    (void)ctx_;
}

} // namespace wd
