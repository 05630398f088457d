/*
 * Builds and runs the options page's user controls on top of the users functions, keeping one Tile
 * per table row with its colour box and name label. CreateUsers reloads the table from UserLines
 * and rebuilds every tile. A label's context menu records the clicked user in PrepareUserMenu, and
 * the menu's actions then change that user's status or open an hour editor for it. The two hour
 * editors are shared by all users: editedUserName_ tells their valueChanged handler which user a
 * value belongs to, and it is empty whenever code sets a value. Boxes and labels carry their
 * user's name rather than an index, so they keep addressing the right user when the table is
 * re-sorted.
 */
#include "viewer/main/core/users_panel.h"

#include "components/qt_color.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace wd {

namespace {
void PaintBox(QPushButton *box, uint32_t color) {
    box->setStyleSheet(QString("background-color: %1; border: 1px solid gray;").arg(ToQColor(color).name()));
}

// Editors start hidden and are parented to cells_, so ShowHourEditor can place them in the same
// coordinates as the labels.
QDoubleSpinBox *HoursEditor(QWidget *parent, double max, const char *name) {
    auto *e = new QDoubleSpinBox(parent);
    e->setObjectName(name);
    e->setRange(kMinHours, max);
    e->setSingleStep(kHoursStep);
    e->setDecimals(2);
    e->hide();
    return e;
}
} // namespace

UsersPanel::UsersPanel(ViewerContext &ctx, std::function<int()> panelWidth, QWidget *parent)
    : QWidget(parent), ctx_(ctx), panelWidth_(std::move(panelWidth)) {
    setObjectName("UsersPanel");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Hidden until CreateUsers finds at least one Removed user. Toggling it rebuilds all tiles, so
    // Removed ones appear or vanish.
    showRemoved_ = new QCheckBox(tr("Show Removed Users"), this);
    showRemoved_->setObjectName("ShowRemovedUsers");
    showRemoved_->hide();
    layout->addWidget(showRemoved_);
    cells_ = new QWidget(this);
    cells_->setObjectName("UserCells");
    layout->addWidget(cells_, 1);
    connect(showRemoved_, &QCheckBox::toggled, this, [this] { CreateUsers(); });

    menu_ = new QMenu(this);
    menu_->setObjectName("UserMenu");
    // The action order gives the indices that MenuAction documents and that the connections below
    // use: 0 and 1 set Active or Inactive, 2 and 3 open the day or week editor, and 4 sets
    // Removed.
    for (const char *text :
         {"Activate User", "Deactivate User", "Adjust Day Hours", "Adjust Week Hours", "Remove"})
        actions_.push_back(menu_->addAction(tr(text)));
    actions_[0]->setCheckable(true);
    actions_[1]->setCheckable(true);
    connect(actions_[0], &QAction::triggered, this, [this] { ChangeStatus("Active"); });
    connect(actions_[1], &QAction::triggered, this, [this] { ChangeStatus("Inactive"); });
    connect(actions_[2], &QAction::triggered, this, [this] { ShowHourEditor(false); });
    connect(actions_[3], &QAction::triggered, this, [this] { ShowHourEditor(true); });
    connect(actions_[4], &QAction::triggered, this, [this] { ChangeStatus("Removed"); });

    dayHours_ = HoursEditor(cells_, kMaxDayHours, "DayHoursEditor");
    weekHours_ = HoursEditor(cells_, kMaxWeekHours, "WeekHoursEditor");
    for (QDoubleSpinBox *e : {dayHours_, weekHours_}) {
        const bool week = e == weekHours_;
        // Edits go to the user in editedUserName_. When it is empty, the value came from
        // ShowHourEditor or no user is being edited, and nothing is written.
        connect(e, &QDoubleSpinBox::valueChanged, this, [this, week](double v) {
            if (!editedUserName_.empty())
                ChangeUserHours(ctx_, editedUserName_, week, v);
        });
    }
}

void UsersPanel::StyleLabel(QLabel *label, const std::string &status) const {
    QFont f = label->font();
    // Every status other than Active is struck through, and Removed is also shown in red.
    f.setStrikeOut(status != "Active");
    label->setFont(f);
    label->setStyleSheet(status == "Removed" ? "color: red;" : "");
}

void UsersPanel::AddTile(int index, const TUsers &user, int columns) {
    // Placement uses the tile's index in the table, so the table and tiles_ must be built in the
    // same order.
    const UserTile cell = UserTileAt(index, columns, ctx_.ScreenScale);
    Tile t;
    t.name = user.Name;
    t.box = new QPushButton(cells_);
    t.box->setObjectName(QString("ColorboxX%1").arg(index));
    t.box->setFixedSize(32, 22);
    t.box->move(cell.boxLeft, cell.boxTop);
    t.box->setToolTip(tr("Click to change the user's colour"));
    PaintBox(t.box, user.Color);
    const std::string name = user.Name;
    // The name is captured by value, so the callbacks still address the right user after the table
    // is re-sorted.
    connect(t.box, &QPushButton::clicked, this, [this, name] { PickColor(name); });
    t.label = new QLabel(QString::fromStdString(user.Name), cells_);
    t.label->setObjectName(QString("LabelX%1").arg(index));
    t.label->move(cell.labelLeft, cell.labelTop);
    t.label->setToolTip(tr("Right Click for Options"));
    t.label->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(t.label, &QLabel::customContextMenuRequested, this,
            [this, name, label = t.label](const QPoint &p) {
                PrepareUserMenu(name);
                menu_->popup(label->mapToGlobal(p));
            });
    StyleLabel(t.label, user.Status);
    // Removed users get tiles that stay hidden unless "Show Removed Users" is ticked. Since
    // Removed users sort last, the hidden tiles are the last cells and leave no gap among the
    // others.
    if (user.Status == "Removed" && !showRemoved_->isChecked()) {
        t.box->hide();
        t.label->hide();
    } else {
        t.box->show();
        t.label->show();
    }
    tiles_.push_back(t);
    // The cells' area grows to fit this tile's row plus room below it. With boxTop 72 and
    // ctx_.scaled(22) giving 22, the minimum height becomes at least 146.
    cells_->setMinimumHeight(std::max(cells_->minimumHeight(), cell.boxTop + 2 * ctx_.scaled(22) + 30));
}

void UsersPanel::CreateUsers() {
    // Old widgets are deleted before the table is reloaded. The hour editors are hidden and
    // editedUserName_ is cleared so a later value change cannot reach a user whose tile is gone.
    for (Tile &t : tiles_) {
        delete t.box;
        delete t.label;
    }
    tiles_.clear();
    dayHours_->hide();
    weekHours_->hide();
    editedUserName_.clear();
    GetUserProps(ctx_);
    bool anyRemoved = false;
    for (const TUsers &u : ctx_.UserTable)
        anyRemoved = anyRemoved || u.Status == "Removed";
    showRemoved_->setVisible(anyRemoved);
    // The column count is kept for AddShapeX, which later adds single tiles to the same grid.
    columns_ = UserTileColumns(panelWidth_ ? panelWidth_() : width());
    cells_->setMinimumHeight(0);
    for (size_t i = 0; i < ctx_.UserTable.size(); ++i)
        AddTile(static_cast<int>(i), ctx_.UserTable[i], columns_);
}

void UsersPanel::AddShapeX(const std::string &name) {
    // A user already shown, or one that AddShapeXUser refuses, gets no tile.
    if (UserLabel(name) || !AddShapeXUser(ctx_, name))
        return;
    int shown = 0;
    for (const TUsers &u : ctx_.UserTable)
        shown += u.Status != "Removed";
    // AddUser appends, so the new user is last. If Removed users exist, it lands after them, index
    // is not below shown, and no tile is made until the next CreateUsers. Active A and Removed R
    // plus new N give index 2 and shown 2, so no tile; with Active A and B only, N gets index 2
    // and a tile in cell 2.
    const int index = UserIndex(ctx_, name);
    if (index >= 0 && index < shown)
        AddTile(index, ctx_.UserTable[static_cast<size_t>(index)], columns_);
}

void UsersPanel::SetUserColor(const std::string &name, uint32_t color) {
    ChangeUserColor(ctx_, name, color);
    for (const Tile &t : tiles_)
        if (t.name == name)
            PaintBox(t.box, color);
}

void UsersPanel::PickColor(const std::string &name) {
    const int i = UserIndex(ctx_, name);
    if (i < 0)
        return;
    const QColor c = QColorDialog::getColor(ToQColor(ctx_.UserTable[static_cast<size_t>(i)].Color), this);
    // A cancelled dialog returns an invalid colour, which leaves the user unchanged.
    if (c.isValid())
        SetUserColor(name, FromQColor(c));
}

QLabel *UsersPanel::UserLabel(const std::string &name) const {
    for (const Tile &t : tiles_)
        if (t.name == name)
            return t.label;
    return nullptr;
}

QAction *UsersPanel::MenuAction(int index) const {
    // at() throws std::out_of_range for an index outside 0 to 4.
    return actions_.at(static_cast<size_t>(index));
}

void UsersPanel::PrepareUserMenu(const std::string &name) {
    dayHours_->hide();
    weekHours_->hide();
    // The name is kept for the action handlers, which run after the menu closes. FindUserInArray
    // also loads the found user's hours, which ShowHourEditor displays.
    clickedUserName_ = name;
    FindUserInArray(ctx_, name);
    const std::string status = FindUserStatusInArray(ctx_, name);
    const bool active = status == "Active";
    // Activate is available only for a user who is not Active. Deactivate and both hour items are
    // available only for an Active user, and Remove for anyone not already Removed.
    actions_[0]->setEnabled(!active);
    actions_[0]->setChecked(!active);
    actions_[1]->setEnabled(active);
    actions_[1]->setChecked(active);
    actions_[2]->setEnabled(active);
    actions_[3]->setEnabled(active);
    actions_[4]->setEnabled(status != "Removed");
}

void UsersPanel::ChangeStatus(const char *status) {
    if (clickedUserName_.empty())
        return;
    // A failed write is reported, but the label is still restyled from the table, whose status has
    // already changed.
    if (!ChangeUserStatus(ctx_, clickedUserName_, status)) {
        if (writeFailed)
            writeFailed(ctx_.UsersFilePath());
    }
    if (QLabel *label = UserLabel(clickedUserName_))
        StyleLabel(label, FindUserStatusInArray(ctx_, clickedUserName_));
}

void UsersPanel::HideHourEditors() {
    dayHours_->hide();
    weekHours_->hide();
}

void UsersPanel::ShowHourEditor(bool week) {
    // Only Active users can have their hours edited, since FindUserInArray finds no others. The
    // found hours become the editor's starting value.
    if (!FindUserInArray(ctx_, clickedUserName_))
        return;
    QLabel *label = UserLabel(clickedUserName_);
    QDoubleSpinBox *e = week ? weekHours_ : dayHours_;
    (week ? dayHours_ : weekHours_)->hide();
    editedUserName_.clear(); // setting the value is no edit
    e->setValue(week ? ctx_.FoundUserWeekHours : ctx_.FoundUserDayHours);
    // Set only after setValue, so from here on only the user's own changes are written through
    // ChangeUserHours.
    editedUserName_ = clickedUserName_;
    // The editor sits 18 pixels below the label; without a label it keeps its last place.
    if (label)
        e->move(label->x(), label->y() + 18);
    e->show();
    e->raise();
}

} // namespace wd
