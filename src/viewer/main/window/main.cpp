// WendrakeView: the viewer. Reads the install file, the settings file and its own key, builds the
// main window and the pages it hosts, and runs until the main window closes.
#include "platform/desktop/display_probe.h"
#include "platform/files/paths.h"
#include "platform/log/prompter.h"
#include "platform/session/signal_events.h"
#include "platform/session/temp_folder.h"
#include "platform/time/clock.h"
#include "platform/ui/print_setup.h"
#include "platform/ui/qt_prompter.h"
#include "viewer/main/core/ok_right_dlg.h"
#include "viewer/main/core/viewer_context.h"
#include "viewer/main/core/viewer_startup.h"
#include "viewer/main/thumbnails/ole2_preview.h"
#include "viewer/main/window/wendrake_form.h"
#include "viewer/options/options_form.h"
#include "viewer/reports/reports_form.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFont>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

bool IsSet(const char *name) {
    const char *v = std::getenv(name);
    return v && *v;
}

// Qt ends the program when its X connection fails, so an X display is asked first; the probe's
// connection stays open until Qt has its own.
bool HasDisplay(const wd::DisplayProbe &probe) {
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::string(platform).rfind("xcb", 0) != 0)
        return true;
    return probe.Available() || (!IsSet("DISPLAY") && IsSet("WAYLAND_DISPLAY"));
}

} // namespace

int main(int argc, char **argv) {
    using namespace wd;
    std::vector<std::string> args(argv + 1, argv + argc);
    // Before any thumbnail worker reads a document.
    InitOle2Readers();
    // Without a display the start-up messages go to standard error; a fatal one ends the program
    // before any window is built.
    ProvideXdgRuntimeDir();
    std::unique_ptr<QApplication> app;
    auto probe = std::make_unique<DisplayProbe>();
    if (HasDisplay(*probe)) {
        app = std::make_unique<QApplication>(argc, argv);
        QApplication::setApplicationName("Wendrake View");
        QApplication::setApplicationVersion(WENDRAKE_VERSION);
        // The window's sizes were laid out for an 8-point interface font.
        QFont font = QApplication::font();
        font.setPointSize(8);
        QApplication::setFont(font);
    }
    probe.reset();
    QtPrintPrompter qtPrompter;
    ConsolePrompter consolePrompter;
    Prompter &prompter = app ? static_cast<Prompter &>(qtPrompter) : consolePrompter;

    SystemClock clock;
    // Also removes what viewers killed before left behind.
    PrivateTempFolder temp("wendrakeview-", TempLeftovers::Sweep);
    ViewerContext ctx(clock, prompter);
    ctx.TempFolder = temp.Path().empty() ? std::string() : temp.Path() + "/";
    if (!InitViewerGlobals(ctx))
        return 1;
    if (!app) {
        std::fprintf(stderr, "WendrakeView: no display to show the window on.\n");
        return 1;
    }
    // Arguments go to the desktop's opener as a URL, never through a shell.
    ctx.openUrl = [](const std::string &url) {
        return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
    };

    // Caught before the window can show, so an early end of the session still saves.
    SignalEvents signalEvents;
    signalEvents.Install();
    TWendrakeForm form(ctx);
    // The end of the session (SIGTERM and friends) runs the close steps as File > Exit does, and
    // the temporary folder goes. The signal arrives through the event loop, also the loop of a box
    // or dialog waiting for an answer: exit() ends that loop and every one below it. One that
    // arrives while the window is being built is taken up once it stands.
    std::optional<int> quitSignal;
    bool built = false;
    QObject::connect(&signalEvents, &SignalEvents::QuitRequested, &form, [&](int signalNumber) {
        if (quitSignal)
            return;
        quitSignal = signalNumber;
        if (built)
            form.EndSession(signalNumber);
        QCoreApplication::exit(0);
    });
    qtPrompter.screenScale = ctx.ScreenScale;
    form.FormCreate(args);
    TOptionsForm options(ctx);
    TReportsForm reports(ctx);
    TOKRightDlg scriptList(ctx, &form);
    form.AttachPages(&options, &reports, &scriptList);
    built = true;
    if (quitSignal) {
        form.EndSession(*quitSignal);
        return 0;
    }
    return app->exec();
}
