// The Task, Activity and Completion windows and the timer display as widgets. They show what
// PromptWindows keeps in its view and hand every click and close box to it.
#pragma once

#include "timer/prompt_windows.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMessageBox;
class QPushButton;

namespace wd {

// A prompt window whose close box asks its owner instead of closing.
class PromptWindowWidget final : public QWidget {
public:
    explicit PromptWindowWidget(const char *title);
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent *event) override;
};

class PromptWidgets final : public PromptSurface {
public:
    explicit PromptWidgets(PromptWindows &windows);
    ~PromptWidgets() override;

    void Show(const PromptView &view) override;
    void BringToFront(PromptWindow window) override;
    std::pair<int, int> Position(PromptWindow window) override;
    bool DisplayOpen() override;
    void OpenDisplay(const std::string &text) override;
    void SetDisplayText(const std::string &text) override;

    // The windows themselves, for the tests and the screenshots.
    QWidget *Window(PromptWindow window);
    QMessageBox *Display();

private:
    void BuildTaskWindow();
    void BuildActivityWindow();
    void BuildCompletionWindow();
    void Place(QWidget *widget, const WindowPlace &place, const WindowPlace &before);
    TaskFields ReadTaskFields() const;
    ActivityFields ReadActivityFields() const;

    PromptWindows *windows_;
    std::unique_ptr<PromptWindowWidget> task_, activity_, completion_;
    QComboBox *taskCombo_ = nullptr, *activityCombo_ = nullptr;
    QLineEdit *taskInfo_ = nullptr, *performAs_ = nullptr, *activityInfo_ = nullptr;
    QPushButton *begin_ = nullptr, *finish_ = nullptr, *displayTimer_ = nullptr;
    QCheckBox *rePrompt_ = nullptr;
    QPointer<QMessageBox> display_;
    PromptView shown_;
    bool first_ = true;
};

} // namespace wd
