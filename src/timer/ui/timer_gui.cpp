/*
 * Creates the timer's application object, screen metrics and prompter, each in a windowed or a
 * console form chosen by the gui flag.
 */
#include "timer/ui/timer_gui.h"

#include "platform/ui/qt_prompter.h"

#include <QApplication>
#include <QScreen>

namespace wd {

std::unique_ptr<QCoreApplication> MakeTimerApplication(int &argc, char **argv, bool gui) {
    if (!gui)
        return std::make_unique<QCoreApplication>(argc, argv);
    auto app = std::make_unique<QApplication>(argc, argv);
    app->setQuitOnLastWindowClosed(false); // a closed message box must not end the timer
    return app;
}

ScreenMetrics ReadScreen(bool gui) {
    ScreenMetrics m;
    // Without a GUI, or when no primary screen exists, the default-constructed metrics are
    // returned.
    if (!gui)
        return m;
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        m.width = area.width();
        m.height = area.height();
        m.dpi = screen->logicalDotsPerInchY();
    }
    return m;
}

std::unique_ptr<Prompter> MakeTimerPrompter(bool gui) {
    if (gui)
        return std::make_unique<QtPrompter>();
    return std::make_unique<ConsolePrompter>();
}

} // namespace wd
