// The options page's users: a colour box and a name label per user in a grid of cells, the user
// menu (activate, deactivate, day and week hours, remove), the hour editors and "Show Removed
// Users". Every control acts on its user by name.
#pragma once

#include "viewer/main/core/viewer_context.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QMenu;
class QPushButton;

namespace wd {

class UsersPanel : public QWidget {
public:
    // panelWidth gives the width the cells are laid out for.
    UsersPanel(ViewerContext &ctx, std::function<int()> panelWidth, QWidget *parent);

    // Table from UserLines and the controls rebuilt.
    void CreateUsers();
    // A user found in data: into the table and UserLines, with its controls when its cell is due.
    void AddShapeX(const std::string &name);
    // A colour box's change: the user's colour, in the table and UserLines.
    void SetUserColor(const std::string &name, uint32_t color);
    // The user menu on a user's label, as a right click opens it (the menu's actions are returned
    // for the caller to trigger).
    void PrepareUserMenu(const std::string &name);
    QAction *MenuAction(int index) const; // 0 Activate, 1 Deactivate, 2 Day, 3 Week, 4 Remove
    // A press beside the users: the hour editor on show goes away.
    void HideHourEditors();
    QDoubleSpinBox *DayHoursEditor() const { return dayHours_; }
    QDoubleSpinBox *WeekHoursEditor() const { return weekHours_; }
    QCheckBox *ShowRemovedBox() const { return showRemoved_; }
    QLabel *UserLabel(const std::string &name) const;

    // Called with the users file's path when a status change could not write it.
    std::function<void(const std::string &path)> writeFailed;

private:
    struct Tile {
        std::string name;
        QPushButton *box = nullptr;
        QLabel *label = nullptr;
    };
    void AddTile(int index, const TUsers &user, int columns);
    void StyleLabel(QLabel *label, const std::string &status) const;
    void ChangeStatus(const char *status);
    void ShowHourEditor(bool week);
    void PickColor(const std::string &name);

    ViewerContext &ctx_;
    std::function<int()> panelWidth_;
    QWidget *cells_ = nullptr;
    QCheckBox *showRemoved_ = nullptr;
    QMenu *menu_ = nullptr;
    std::vector<QAction *> actions_;
    QDoubleSpinBox *dayHours_ = nullptr;
    QDoubleSpinBox *weekHours_ = nullptr;
    std::vector<Tile> tiles_;
    std::string clickedUserName_;
    std::string editedUserName_;
    int columns_ = 1;
};

} // namespace wd
