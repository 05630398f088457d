#include "timer/process/ui/timer_gui.h"

#include "platform/ui/qt_prompter.h"

#include <QApplication>
#include <QScreen>

#include <optional>

namespace wd {

namespace {

// A variable set while Qt starts only, so that programs the timer starts keep their own choice.
class EnvironmentForQt {
public:
    EnvironmentForQt(const char *name, const char *value) : name_(name) {
        if (qEnvironmentVariableIsSet(name))
            before_ = qgetenv(name);
        qputenv(name, value);
    }
    ~EnvironmentForQt() {
        if (before_)
            qputenv(name_, *before_);
        else
            qunsetenv(name_);
    }
    EnvironmentForQt(const EnvironmentForQt &) = delete;
    EnvironmentForQt &operator=(const EnvironmentForQt &) = delete;

private:
    const char *name_;
    std::optional<QByteArray> before_;
};

} // namespace

std::unique_ptr<QCoreApplication> MakeTimerApplication(int &argc, char **argv, bool gui) {
    // The timer wakes ten times a second all day: Qt's own event dispatcher costs less per wake-up
    // than GLib's, and the timer has no GLib sources.
    const EnvironmentForQt noGlib("QT_NO_GLIB", "1");
    std::unique_ptr<QCoreApplication> app;
    if (gui) {
        // With an X display (gui is set only then) Qt runs on it, also in a Wayland session:
        // there the prompts can be placed, kept on top and brought to the front.
        const EnvironmentForQt onX("QT_QPA_PLATFORM", "xcb");
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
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
