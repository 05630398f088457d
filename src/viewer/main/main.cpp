// WendrakeView: the viewer. Reads the install file, the settings file and its own key, builds the
// main window and the pages it hosts, and runs until the main window closes.
#include "platform/clock.h"
#include "platform/prompter.h"
#include "platform/temp_folder.h"
#include "viewer/main/custom_message_box.h"
#include "viewer/main/ok_right_dlg.h"
#include "platform/qt_prompter.h"
#include "viewer/main/viewer_context.h"
#include "viewer/main/viewer_startup.h"
#include "viewer/main/wendrake_form.h"
#include "viewer/options/options_form.h"
#include "viewer/reports/reports_form.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFont>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

bool HasDisplay() {
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char *v = std::getenv(name);
        if (v && *v)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv) {
    using namespace wd;
    std::vector<std::string> args(argv + 1, argv + argc);
    // Without a display the start-up messages go to standard error; a fatal one ends the program
    // before any window is built.
    std::unique_ptr<QApplication> app;
    if (HasDisplay()) {
        app = std::make_unique<QApplication>(argc, argv);
        QApplication::setApplicationName("Wendrake View");
        // The window's sizes were laid out for an 8-point interface font.
        QFont font = QApplication::font();
        font.setPointSize(8);
        QApplication::setFont(font);
    }
    QtPrompter qtPrompter;
    ConsolePrompter consolePrompter;
    Prompter &prompter = app ? static_cast<Prompter &>(qtPrompter) : consolePrompter;

    SystemClock clock;
    PrivateTempFolder temp("wendrakeview-");
    ViewerContext ctx(clock, prompter);
    ctx.TempFolder = temp.Path().empty() ? std::string() : temp.Path() + "/";
    if (!InitViewerGlobals(ctx))
        return 1;
    if (!app) {
        std::fprintf(stderr, "WendrakeView: no display to show the window on.\n");
        return 1;
    }
    const std::string programFolder = ctx.ViewerProgramFolder;
    ctx.openHelp = [programFolder](const std::string &topic) {
        QDesktopServices::openUrl(
            QUrl::fromLocalFile(QString::fromStdString(HelpTopicPath(programFolder, topic))));
    };

    TWendrakeForm form(ctx);
    qtPrompter.screenScale = ctx.ScreenScale;
    form.FormCreate(args);
    TOptionsForm options(ctx);
    TReportsForm reports(ctx);
    TOKRightDlg scriptList(ctx, &form);
    form.AttachPages(&options, &reports, &scriptList);
    return app->exec();
}
