/*
 * Hosts the options page: four tabs, each inside a scroll area, over a hint memo and an Apply
 * button. The File Types and Applications tabs edit values_.exts and values_.apps by reference.
 * The Settings tab is read into values_ only when Apply runs. Every tab's change handler enables
 * Apply through MarkChanged. FillFromContext loads values_ and the controls from the viewer and
 * clears the change flags, while the list tabs fill their source lists the first time their page
 * is shown.
 */
#include "viewer/options/options_form.h"

#include "viewer/main/core/hosted_page.h"
#include "viewer/main/core/viewer_context.h"
#include "viewer/options/all_users_tab.h"
#include "viewer/options/applications.h"
#include "viewer/options/list_tabs.h"
#include "viewer/options/settings_tab.h"
#include "viewer/options/settings_writer.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace wd {

TOptionsForm::TOptionsForm(ViewerContext &ctx, QWidget *parent) : QWidget(parent), ctx_(ctx) {
    setObjectName("OptionsForm");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControl1");
    // Each tab scrolls when the panel is lower than it: the page never makes the window taller
    // than the screen.
    auto addTab = [this](QWidget *page, const QString &caption) {
        auto *scroll = new QScrollArea(pages_);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(page);
        pages_->addTab(scroll, caption);
    };
    // Tabs are made without a parent, and setWidget in addTab reparents them. The order of these
    // calls fixes the indexes PageControl1Change tests.
    allUsers_ = new AllUsersTab(ctx_);
    addTab(allUsers_, tr("All Users"));
    // The tab keeps a reference into values_, so values_ is refilled by assignment in
    // FillFromContext rather than replaced.
    fileTypes_ = new FileTypesTab(ctx_, values_.exts);
    addTab(fileTypes_, tr("File Types"));
    applications_ = new ApplicationsTab(ctx_, values_.apps);
    addTab(applications_, tr("Applications"));
    settings_ = new SettingsTab(ctx_);
    addTab(settings_, tr("Settings"));
    layout->addWidget(pages_, 1);

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(6, 0, 6, 6);
    Memo3 = new QPlainTextEdit(this);
    Memo3->setObjectName("Memo3");
    Memo3->setReadOnly(true);
    Memo3->setFrameShape(QFrame::NoFrame);
    Memo3->setMaximumHeight(ctx_.scaled(44));
    bottom->addWidget(Memo3, 1);
    Button8 = new QPushButton(tr("Apply Changes"), this);
    Button8->setObjectName("Button8");
    Button8->setProperty("Tag", 16);
    Button8->setEnabled(false); // until a handler records a change
    bottom->addWidget(Button8);
    layout->addLayout(bottom);

    settings_->onChange = [this] { MarkChanged(); };
    // The main window's hooks are set after the page is built: forward to them when they fire.
    auto forward = [](std::function<void()> &hook) {
        // The closure captures the member hook by reference and tests it at each call, so a hook
        // assigned after construction is still reached.
        return [&hook] {
            if (hook)
                hook();
        };
    };
    settings_->onViewerSettings = forward(onViewerSettings);
    settings_->onCalendarStart = forward(onCalendarStart);
    settings_->onDisplayPrecision = forward(onDisplayPrecision);
    fileTypes_->onChange = [this] { MarkChanged(); };
    fileTypes_->onViewerRefresh = [this] {
        if (onFileTypesChanged)
            onFileTypesChanged();
    };
    applications_->onChange = [this] { MarkChanged(); };
    applications_->onScriptMakerAvailable = [this] { settings_->EnableScriptMaker(); };
    // ShowApps receives whatever this function returns when the Applications page is first shown.
    discoveryPlaces = DefaultDiscoveryPlaces;
    connect(pages_, &QTabWidget::currentChanged, this, [this](int i) { PageControl1Change(i); });
    connect(Button8, &QPushButton::clicked, this, [this] { ApplyChanges(); });
    // Runs last so that every child built above is found. A widget created later gets no hint.
    WatchHints(this);
}

void TOptionsForm::WatchHints(QWidget *root) {
    for (QWidget *w : root->findChildren<QWidget *>())
        if (w->property("Tag").isValid())
            w->installEventFilter(this);
}

bool TOptionsForm::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Enter)
        Memo3->setPlainText(QString::fromStdString(HintText(watched->property("Tag").toInt())));
    else if (event->type() == QEvent::Leave)
        Memo3->clear(); // over a control without a hint the memo is empty
    return QWidget::eventFilter(watched, event);
}

void TOptionsForm::ShowInPanel(QWidget *panel) {
    ShowPageInPanel(*this, panel);
}

QWidget *TOptionsForm::UsersScrollBox() const {
    return allUsers_->UsersBox();
}

void TOptionsForm::FillFromContext() {
    values_ = LoadOptionsValues(ctx_);
    allUsers_->ShowValues();
    settings_->ShowValues(values_);
    settings_->EnableScriptMaker(ScriptMakerAvailable(values_.apps));
    fileTypes_->ShowMonitored();
    applications_->ShowMonitored();
    // Flags and Apply are reset only after the controls are filled, so a freshly loaded page
    // starts with nothing to apply.
    ctx_.SettingsChanged = false;
    ctx_.ApplicationsChanged = false;
    ctx_.ExtensionsChanged = false;
    Button8->setEnabled(false);
}

int TOptionsForm::ActivePage() const {
    return pages_->currentIndex();
}

void TOptionsForm::PageControl1Change(int index) {
    // Index 1 is File Types and 2 is Applications. Both calls return at once after their first
    // fill, so switching back costs nothing.
    if (index == 1)
        fileTypes_->ShowExts();
    else if (index == 2)
        applications_->ShowApps(discoveryPlaces());
}

void TOptionsForm::MarkChanged() {
    Button8->setEnabled(true);
}

bool TOptionsForm::ApplyChanges() {
    // Only the Settings controls need copying, because the list tabs have already edited values_
    // in place.
    settings_->TakeValues(values_);
    if (!ApplyOptions(ctx_, values_)) {
        Button8->setEnabled(true); // a later Apply can try again
        return false;
    }
    Button8->setEnabled(false);
    return true;
}

} // namespace wd
