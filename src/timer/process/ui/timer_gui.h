// What the windowless timer has of the screen: an application object that can show message boxes,
// the screen's size and the boxes themselves. Without a display all three fall back to the console.
#pragma once

#include "platform/log/prompter.h"
#include "timer/process/timer_process.h"

#include <QCoreApplication>

#include <memory>

namespace wd {

// A widget application when gui is set (a closed message box does not end it), else a console one.
std::unique_ptr<QCoreApplication> MakeTimerApplication(int &argc, char **argv, bool gui);
// The primary screen's work area and resolution; zeros without a display.
ScreenMetrics ReadScreen(bool gui);
// Message boxes on the screen when gui is set, else lines on standard error.
std::unique_ptr<Prompter> MakeTimerPrompter(bool gui);

} // namespace wd
