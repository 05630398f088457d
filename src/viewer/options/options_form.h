// The options page: edits the timer's settings file, the monitored programs and file types and
// the name lists. Shown inside the main window's lower area, never as a window of its own.
#pragma once

#include "viewer/options/options_values.h"
#include "viewer/options/program_discovery.h"

#include <QWidget>

#include <functional>

class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace wd {

struct ViewerContext;
class SettingsTab;
class FileTypesTab;
class ApplicationsTab;
class AllUsersTab;

class TOptionsForm : public QWidget {
    Q_OBJECT
public:
    explicit TOptionsForm(ViewerContext &ctx, QWidget *parent = nullptr);

    // Moves the page into panel, borderless and filling it; a second call re-hosts the same page.
    void ShowInPanel(QWidget *panel);
    // Fills the controls from ctx and clears the change flags (the viewer's deferred start-up).
    void FillFromContext();
    // "Apply Changes" (Button8Click): writes the name lists and the settings file; on success
    // clears the change flags. False when something was refused or could not be written.
    bool ApplyChanges();
    // Where the main window moves its user-hours editors when Options opens.
    QWidget *UsersScrollBox() const;
    AllUsersTab *AllUsers() const { return allUsers_; }
    SettingsTab *Settings() const { return settings_; }
    FileTypesTab *FileTypes() const { return fileTypes_; }
    ApplicationsTab *Applications() const { return applications_; }
    int ActivePage() const; // the tab on show, 0 All Users .. 3 Settings
    // Tab change: the File Types and Applications tabs fill on their first visit.
    void PageControl1Change(int index);
    const OptionsValues &Values() const { return values_; }

    // The main window shows or hides the script maker.
    std::function<void()> onViewerSettings;
    // The main window's calendar takes the first day of the week at once.
    std::function<void()> onCalendarStart;
    // The main window's file list and figures show the new number of decimals.
    std::function<void()> onDisplayPrecision;
    // The main window's file lists are refreshed and their check marks synchronised.
    std::function<void()> onFileTypesChanged;
    // Where program discovery looks (the XDG places by default).
    std::function<DiscoveryPlaces()> discoveryPlaces;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void MarkChanged();
    void WatchHints(QWidget *root);

    ViewerContext &ctx_;
    OptionsValues values_;
    QTabWidget *pages_ = nullptr;
    SettingsTab *settings_ = nullptr;
    FileTypesTab *fileTypes_ = nullptr;
    ApplicationsTab *applications_ = nullptr;
    AllUsersTab *allUsers_ = nullptr;
    QPlainTextEdit *Memo3 = nullptr;
    QPushButton *Button8 = nullptr;
};

} // namespace wd
