// The Task, Activity and Completion windows and the timer display as widgets. They show what
// PromptWindows keeps in its view and hand every click and close box to it.
#pragma once

#include "timer/prompts/windows.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QKeyEvent;
class QComboBox;
class QLineEdit;
class QMessageBox;
class QPushButton;

namespace wd {

// The room a label's or button's text gets inside it: its rect without the style's frame or box.
int TextRoom(QWidget *control);

// A prompt window: caption, system menu, minimize and close box, of a fixed size. Its close box
// and Escape ask its owner instead of closing; Enter presses its default button.
class PromptWindowWidget final : public QWidget {
public:
    explicit PromptWindowWidget(const char *title);
    // Gives back the hidden window's native window and backing store; the widgets and what they
    // hold stay, and the next show makes a new native window.
    void ReleaseNativeWindow();
    std::function<void()> onClose;
    QPushButton *defaultButton = nullptr;
    // What the controls grew by so that every text is shown whole in the desktop's font.
    QSize grown;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// The windows are built when one first shows or is asked for.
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
    bool ShowMessage(PromptWindow owner, const std::string &caption, const std::string &text) override;
    bool Ask(PromptWindow owner, const std::string &caption, const std::string &text,
             std::function<void(MessageAnswer)> done) override;

    // The windows themselves (built now if they are not yet), for the tests and the screenshots.
    QWidget *Window(PromptWindow window);
    QMessageBox *Display();

private:
    // Builds the windows and shows in them the view that waited.
    void Build();
    void Apply(const PromptView &view);
    void BuildTaskWindow();
    void BuildActivityWindow();
    void BuildCompletionWindow();
    void Place(PromptWindowWidget *widget, const WindowPlace &place, const WindowPlace &before);
    TaskFields ReadTaskFields() const;
    ActivityFields ReadActivityFields() const;
    // Once every window of ours is closed: what showing them took that is not needed until the
    // next one shows.
    void ReleaseWhileHidden();

    PromptWindows *windows_;
    std::unique_ptr<PromptWindowWidget> task_, activity_, completion_;
    QComboBox *taskCombo_ = nullptr, *activityCombo_ = nullptr;
    QLineEdit *taskInfo_ = nullptr, *performAs_ = nullptr, *activityInfo_ = nullptr;
    QPushButton *begin_ = nullptr, *finish_ = nullptr, *displayTimer_ = nullptr;
    QCheckBox *rePrompt_ = nullptr;
    QPointer<QMessageBox> display_;
    PromptView shown_;
    std::optional<PromptView> waiting_; // the view given before the windows were built
    bool first_ = true;
};

} // namespace wd
