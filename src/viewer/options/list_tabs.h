// The File Types and Applications tabs: a monitored list with check marks on the left, what the
// system offers on the right. They edit the page's lists; the logic is in file_types and
// applications.
#pragma once

#include "viewer/options/options_values.h"
#include "viewer/options/program_discovery.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace wd {

struct ViewerContext;

// Asks the user for a file; empty when none was picked. Tests answer it.
using FilePicker = std::function<std::string(const QString &filter)>;
FilePicker DialogFilePicker(QWidget *parent);

class FileTypesTab : public QWidget {
    Q_OBJECT
public:
    FileTypesTab(ViewerContext &ctx, std::vector<MonitoredExt> &exts, QWidget *parent = nullptr);
    // Fills both lists on the first call; known comes from the MIME database when not given.
    void ShowExts(const std::vector<std::string> *known = nullptr);
    void ShowMonitored(); // the monitored list again from the page's values

    void Button1Click();
    void Button2Click();
    void ListView1MouseUp();
    void Button11Click();
    void Edit1Change();

    bool ExtensionsLoaded = false;
    std::function<void()> onChange;        // enables Apply
    std::function<void()> onViewerRefresh; // the main window's file lists and check marks
    FilePicker pickFile;

private:
    void Changed();

    ViewerContext &ctx_;
    std::vector<MonitoredExt> &exts_;
    std::vector<std::string> known_;
    QListWidget *ListView1, *ListView2;
    QPushButton *Button1, *Button2, *Button11;
    QSpinBox *SpinEdit3;
    QLineEdit *Edit1;
    bool filling_ = false;
};

class ApplicationsTab : public QWidget {
    Q_OBJECT
public:
    ApplicationsTab(ViewerContext &ctx, std::vector<MonitoredApp> &apps, QWidget *parent = nullptr);
    // Discovers and fills both lists on the first call.
    void ShowApps(const DiscoveryPlaces &places);
    void ShowMonitored();

    void Button4Click();
    void Button5Click();
    void ListView3MouseUp();
    void Button7Click();

    bool ApplicationsLoaded = false;
    std::function<void()> onChange;
    std::function<void()> onScriptMakerAvailable; // AutoCAD joined the list
    FilePicker pickFile;

private:
    void Changed();

    ViewerContext &ctx_;
    std::vector<MonitoredApp> &apps_;
    std::vector<TListViewApp> discovered_;
    QListWidget *ListView3, *ListView4;
    QPushButton *Button4, *Button5, *Button7;
    bool filling_ = false;
};

} // namespace wd
