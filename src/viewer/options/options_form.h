// The options page: edits the timer's settings file, the monitored programs and file types and
// the name lists. Shown inside the main window's lower area, never as a window of its own.
#pragma once

#include <QWidget>

class QVBoxLayout;

namespace wd {

struct ViewerContext;

class TOptionsForm : public QWidget {
    Q_OBJECT
public:
    explicit TOptionsForm(ViewerContext &ctx, QWidget *parent = nullptr);

    // Moves the page into panel, borderless and filling it; a second call re-hosts the same page.
    void ShowInPanel(QWidget *panel);
    // "Apply Changes": writes the settings file and clears the change flags.
    void ApplyChanges();
    // Where the main window moves its user-hours editors when Options opens.
    QWidget *UsersScrollBox() const { return usersBox_; }

private:
    ViewerContext &ctx_;
    QWidget *usersBox_ = nullptr;
};

} // namespace wd
