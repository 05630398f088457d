#include "viewer/options/options_form.h"

#include "viewer/main/viewer_context.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace wd {

TOptionsForm::TOptionsForm(ViewerContext &ctx, QWidget *parent) : QWidget(parent), ctx_(ctx) {
    setObjectName("OptionsForm");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    auto *title = new QLabel(tr("Options"), this);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    usersBox_ = new QGroupBox(tr("Users"), this);
    usersBox_->setObjectName("UsersScrollBox");
    usersBox_->setLayout(new QVBoxLayout);
    layout->addWidget(usersBox_);
    layout->addStretch(1);
}

void TOptionsForm::ShowInPanel(QWidget *panel) {
    if (parentWidget() != panel) {
        setParent(panel);
        if (panel->layout())
            panel->layout()->addWidget(this);
    }
    show();
}

void TOptionsForm::ApplyChanges() {
    ctx_.SettingsChanged = false;
    ctx_.ApplicationsChanged = false;
    ctx_.ExtensionsChanged = false;
}

} // namespace wd
