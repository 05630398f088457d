#include "viewer/options/options_form.h"

#include "viewer/main/hosted_page.h"
#include "viewer/main/viewer_context.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace wd {

TOptionsForm::TOptionsForm(ViewerContext &ctx, QWidget *parent) : QWidget(parent), ctx_(ctx) {
    setObjectName("OptionsForm");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *pages = new QTabWidget(this);
    pages->setObjectName("PageControl1");
    // The All Users tab: the main window puts its per-user editors into the scroll box.
    auto *users = new QWidget(pages);
    auto *uv = new QVBoxLayout(users);
    auto *scroll = new QScrollArea(users);
    scroll->setObjectName("ScrollBox3");
    scroll->setWidgetResizable(true);
    usersBox_ = new QWidget(scroll);
    usersBox_->setObjectName("UsersScrollBox");
    usersBox_->setLayout(new QVBoxLayout);
    usersBox_->layout()->setAlignment(Qt::AlignTop);
    scroll->setWidget(usersBox_);
    uv->addWidget(scroll, 1);
    pages->addTab(users, tr("All Users"));
    for (const char *name : {"File Types", "Applications", "Settings"})
        pages->addTab(new QWidget(pages), tr(name));
    layout->addWidget(pages, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 0, 6, 6);
    buttons->addStretch(1);
    auto *apply = new QPushButton(tr("Apply Changes"), this);
    apply->setObjectName("Button8");
    apply->setEnabled(false); // until a handler records a change
    buttons->addWidget(apply);
    layout->addLayout(buttons);
}

void TOptionsForm::ShowInPanel(QWidget *panel) {
    ShowPageInPanel(*this, panel);
}

void TOptionsForm::ApplyChanges() {
    ctx_.SettingsChanged = false;
    ctx_.ApplicationsChanged = false;
    ctx_.ExtensionsChanged = false;
}

} // namespace wd
