/*
 * Builds the two list tabs. Each has a monitored list with check marks whose rows match the page's
 * vector one to one, a source list, and buttons between. The tabs edit the page's vectors by
 * reference, ShowMonitored redraws the left list from them after each edit, and each edit ends in
 * Changed, which raises the viewer's flag and calls the hooks the form set. The source lists fill
 * once, on the first ShowExts or ShowApps call.
 */
#include "viewer/options/list_tabs.h"

#include "platform/text/text.h"
#include "viewer/main/core/viewer_context.h"
#include "viewer/options/applications.h"
#include "viewer/options/file_types.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace wd {

namespace {

QListWidget *MakeList(QWidget *parent, const char *name, int tag) {
    auto *list = new QListWidget(parent);
    list->setObjectName(name);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Only a positive tag is stored, so the form's hint watcher, which looks for this property,
    // passes over lists made with 0.
    if (tag > 0)
        list->setProperty("Tag", tag);
    return list;
}

QPushButton *MakeButton(QWidget *parent, const char *name, const QString &caption, const QString &hint) {
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    return b;
}

QListWidgetItem *CheckItem(QListWidget *list, const std::string &caption, bool checked, const QIcon &icon) {
    auto *item = new QListWidgetItem(icon, QString::fromStdString(caption), list);
    // The item is already in the list, so setting its flags and check state emits itemChanged.
    // This is why redraws set filling_.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

std::vector<int> SelectedRows(const QListWidget *list) {
    std::vector<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            rows.push_back(i);
    return rows;
}

// Erases the items selected in list from the values it shows (one row per value); false when
// nothing was selected.
template <typename T> bool EraseSelected(const QListWidget *list, std::vector<T> &values) {
    std::vector<int> rows = SelectedRows(list);
    // Erasing from the highest row down keeps the lower rows' indices valid: rows {1,3} erase
    // index 3, then index 1. A row past the end of values is skipped, and the result is true
    // whenever anything was selected.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (*it < static_cast<int>(values.size()))
            values.erase(values.begin() + *it);
    return !rows.empty();
}

// The icon an entry names (a picture file, or a name of the icon theme); none when it cannot be
// found.
std::optional<QIcon> FoundIcon(const std::string &icon) {
    const QString name = QString::fromStdString(icon);
    // An absolute path counts only if an image reader can read it. Any other non-empty string is
    // looked up as a theme icon name.
    if (!icon.empty() && icon[0] == '/')
        return QImageReader(name).canRead() ? std::optional<QIcon>(QIcon(name)) : std::nullopt;
    if (icon.empty() || !QIcon::hasThemeIcon(name))
        return std::nullopt;
    return QIcon::fromTheme(name);
}

QIcon ProgramIcon(const std::string &icon) {
    return FoundIcon(icon).value_or(QIcon::fromTheme("application-x-executable"));
}

// Two lists side by side with the buttons between them.
void LayOut(QWidget *tab, QWidget *left, QWidget *right, std::initializer_list<QWidget *> middle) {
    auto *grid = new QGridLayout(tab);
    auto *buttons = new QVBoxLayout;
    buttons->addStretch(1);
    for (QWidget *w : middle)
        buttons->addWidget(w);
    buttons->addStretch(1);
    grid->addWidget(left, 0, 0);
    grid->addLayout(buttons, 0, 1);
    grid->addWidget(right, 0, 2);
    // The two lists share the spare width equally, the buttons column keeps its natural width, and
    // the two stretches centre the buttons vertically.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
}

} // namespace

FilePicker DialogFilePicker(QWidget *parent) {
    return [parent](const QString &filter) {
        // A cancelled dialog yields an empty string, which every caller treats as no pick.
        return QFileDialog::getOpenFileName(parent, QString(), QString(), filter).toStdString();
    };
}

FileTypesTab::FileTypesTab(ViewerContext &ctx, std::vector<MonitoredExt> &exts, QWidget *parent)
    : QWidget(parent), ctx_(ctx), exts_(exts) {
    setObjectName("FileTypesTab");
    ListView1 = MakeList(this, "ListView1", 17);
    ListView2 = MakeList(this, "ListView2", 0);
    Button1 = MakeButton(this, "Button1", "<--", tr("Add to monitored list"));
    Button2 = MakeButton(this, "Button2", "-->", tr("Remove from monitored list"));
    Button11 = MakeButton(this, "Button11", tr("Browse..."), QString());
    SpinEdit3 = new QSpinBox(this);
    SpinEdit3->setObjectName("SpinEdit3");
    SpinEdit3->setRange(0, 26);
    // 26 is both the spin's top and FilterLetter's "no filter", so the source list starts
    // unfiltered.
    SpinEdit3->setValue(26);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setReadOnly(true);
    LayOut(this, ListView1, ListView2,
           {Button1, Button2, new QLabel(tr("Filter"), this), SpinEdit3, Edit1, Button11});
    pickFile = DialogFilePicker(this);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button11, &QPushButton::clicked, this, [this] { Button11Click(); });
    connect(ListView1, &QListWidget::itemChanged, this, [this] {
        if (!filling_)
            ListView1MouseUp();
    });
    connect(SpinEdit3, &QSpinBox::valueChanged, this, [this](int v) {
        const std::string letter = FilterLetter(v);
        // The letter is shown upper case after a space. Edit1Change trims and lower-cases it again
        // before filtering.
        Edit1->setText(letter.empty() ? QString() : QString::fromStdString(" " + UpperCase(letter)));
        Edit1Change();
    });
}

void FileTypesTab::ShowExts(const std::vector<std::string> *known) {
    if (ExtensionsLoaded)
        return;
    // A caller may pass its own list instead of the MIME database's. It must be sorted and lower
    // case, since IsKnownExtension binary-searches it.
    known_ = known ? *known : SystemKnownExtensions();
    Edit1Change();
    ShowMonitored();
    ExtensionsLoaded = true;
}

void FileTypesTab::ShowMonitored() {
    // Set while rebuilding so that the itemChanged signals CheckItem causes do not run
    // ListView1MouseUp.
    filling_ = true;
    ListView1->clear();
    for (const MonitoredExt &e : exts_)
        CheckItem(ListView1, e.ext, e.checked, QIcon::fromTheme("text-x-generic"));
    filling_ = false;
}

void FileTypesTab::Edit1Change() {
    const std::string letter = LowerCase(Trim(Edit1->text().toStdString()));
    ListView2->clear();
    for (const std::string &e : FilterKnownExtensions(known_, letter))
        ListView2->addItem(QString::fromStdString(e));
}

void FileTypesTab::Changed() {
    ctx_.ExtensionsChanged = true;
    if (onChange)
        onChange();
    if (onViewerRefresh)
        onViewerRefresh();
}

void FileTypesTab::Button1Click() {
    std::vector<std::string> picked;
    for (int row : SelectedRows(ListView2))
        picked.push_back(ListView2->item(row)->text().toStdString());
    if (picked.empty())
        return;
    AddMonitoredExtensions(ctx_, exts_, picked);
    // Redrawn because adding sorts exts_, which can move existing rows.
    ShowMonitored();
    Changed();
}

void FileTypesTab::Button2Click() {
    // Selected row numbers index exts_ directly, because ShowMonitored builds the left list in
    // exts_ order.
    if (!EraseSelected(ListView1, exts_))
        return;
    ShowMonitored();
    Changed();
}

void FileTypesTab::ListView1MouseUp() {
    // Copies every mark back by row, bounded by both lengths, then hands the whole list to the
    // viewer.
    for (int i = 0; i < ListView1->count() && i < static_cast<int>(exts_.size()); ++i)
        exts_[static_cast<size_t>(i)].checked = ListView1->item(i)->checkState() == Qt::Checked;
    TakeMonitoredExtensions(ctx_, exts_);
    Changed();
}

void FileTypesTab::Button11Click() {
    // With no picker set, the press does nothing, as if cancelled.
    const std::string file = pickFile ? pickFile(tr("All Files (*)")) : std::string();
    if (file.empty())
        return;
    BrowsedExtension b = BrowseExtension(file, known_);
    // Program files, files without a usable extension and already known extensions are reported
    // with the outcome's message and not added.
    if (b.outcome != BrowseOutcome::Added) {
        ctx_.prompter->ShowMessage("WendrakeView", b.message, MessageIcon::Information);
        return;
    }
    AddMonitoredExtensions(ctx_, exts_, {b.ext});
    ShowMonitored();
    Changed();
}

ApplicationsTab::ApplicationsTab(ViewerContext &ctx, std::vector<MonitoredApp> &apps, QWidget *parent)
    : QWidget(parent), ctx_(ctx), apps_(apps) {
    setObjectName("ApplicationsTab");
    ListView3 = MakeList(this, "ListView3", 18);
    ListView4 = MakeList(this, "ListView4", 0);
    for (QListWidget *list : {ListView3, ListView4})
        list->setIconSize(QSize(32, 32)); // one size for every program's icon
    Button4 = MakeButton(this, "Button4", "<--", tr("Add to monitored list"));
    Button5 = MakeButton(this, "Button5", "-->", tr("Remove from monitored list"));
    Button7 = MakeButton(this, "Button7", tr("Browse..."), QString());
    LayOut(this, ListView3, ListView4, {Button4, Button5, Button7});
    pickFile = DialogFilePicker(this);
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    connect(ListView3, &QListWidget::itemChanged, this, [this] {
        if (!filling_)
            ListView3MouseUp();
    });
}

void ApplicationsTab::ShowApps(const DiscoveryPlaces &places) {
    // Discovery runs once. The flag set at the end makes later calls return here.
    if (ApplicationsLoaded)
        return;
    discovered_ = DiscoverApps(places);
    // A program whose icon cannot be found is not listed; the list goes by caption.
    std::vector<TListViewApp> shown;
    for (TListViewApp &a : discovered_)
        if (FoundIcon(a.Icon))
            shown.push_back(std::move(a));
    std::stable_sort(shown.begin(), shown.end(), [](const TListViewApp &a, const TListViewApp &b) {
        return CompareText(a.Caption, b.Caption) < 0;
    });
    discovered_ = std::move(shown);
    ListView4->clear();
    // Rows of the source list now index discovered_ one to one, which Button4Click relies on.
    for (const TListViewApp &a : discovered_)
        // The caption's carriage return puts the program's id on a line of its own.
        ListView4->addItem(
            new QListWidgetItem(ProgramIcon(a.Icon), QString::fromStdString(a.Caption).replace('\r', '\n')));
    ShowMonitored();
    ApplicationsLoaded = true;
}

void ApplicationsTab::ShowMonitored() {
    filling_ = true;
    ListView3->clear();
    for (const MonitoredApp &a : apps_) {
        std::string icon;
        // There is no break, so the last matching discovered entry gives the icon. Before ShowApps
        // has run, discovered_ is empty and every program gets the fallback icon.
        for (const TListViewApp &d : discovered_)
            if (SameText(d.ExeName, a.name))
                icon = d.Icon;
        CheckItem(ListView3, a.name, a.checked, ProgramIcon(icon));
    }
    filling_ = false;
}

void ApplicationsTab::Changed() {
    // Only Apply is enabled. No hook asks the main window to refresh.
    ctx_.ApplicationsChanged = true;
    if (onChange)
        onChange();
}

void ApplicationsTab::Button4Click() {
    std::vector<TListViewApp> picked;
    for (int row : SelectedRows(ListView4))
        picked.push_back(discovered_[static_cast<size_t>(row)]);
    if (picked.empty())
        return;
    // The hook runs when acad.exe or aclt.exe was among the picks, whether it was added or already
    // listed.
    if (AddDiscoveredApps(apps_, picked) && onScriptMakerAvailable)
        onScriptMakerAvailable();
    ShowMonitored();
    Changed();
}

void ApplicationsTab::Button5Click() {
    if (!EraseSelected(ListView3, apps_))
        return;
    ShowMonitored();
    Changed();
}

void ApplicationsTab::ListView3MouseUp() {
    bool changed = false;
    for (int i = 0; i < ListView3->count() && i < static_cast<int>(apps_.size()); ++i) {
        const bool checked = ListView3->item(i)->checkState() == Qt::Checked;
        changed = changed || apps_[static_cast<size_t>(i)].checked != checked;
        apps_[static_cast<size_t>(i)].checked = checked;
    }
    // Apply is enabled only when at least one mark really differs from apps_. A signal that brings
    // no new mark leaves it as it was.
    if (changed)
        Changed();
}

void ApplicationsTab::Button7Click() {
    const std::string file = pickFile ? pickFile(tr("Programs (*)")) : std::string();
    if (file.empty())
        return;
    // BrowsedProgram refuses relative paths, files that are not regular, files that are not
    // executable and names the settings cannot store.
    std::optional<MonitoredApp> app = BrowsedProgram(file);
    if (!app) {
        ctx_.prompter->ShowMessage("WendrakeView", "\"" + file + "\" is not a program that can be monitored.",
                                   MessageIcon::Information);
        return;
    }
    // A program already listed is dropped without a message.
    if (AddBrowsedApp(apps_, *app)) {
        ShowMonitored();
        Changed();
    }
}

} // namespace wd
