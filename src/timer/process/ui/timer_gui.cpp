#include "timer/process/ui/timer_gui.h"

#include "platform/ui/qt_prompter.h"

#include <QApplication>
#include <QScreen>

namespace wd {

std::unique_ptr<QCoreApplication> MakeTimerApplication(int &argc, char **argv, bool gui) {
    // The timer wakes ten times a second all day: Qt's own event dispatcher costs less per wake-up
    // than GLib's, and the timer has no GLib sources. Set for the construction only, so that
    // programs the timer starts keep their own choice.
    const bool hadNoGlib = qEnvironmentVariableIsSet("QT_NO_GLIB");
    qputenv("QT_NO_GLIB", "1");
    std::unique_ptr<QCoreApplication> app;
    if (gui)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    if (!hadNoGlib)
        qunsetenv("QT_NO_GLIB");
    if (auto *widgets = qobject_cast<QApplication *>(app.get()))
        widgets->setQuitOnLastWindowClosed(false); // a closed message box must not end the timer
    return app;
}

ScreenMetrics ReadScreen(bool gui) {
    ScreenMetrics m;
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
