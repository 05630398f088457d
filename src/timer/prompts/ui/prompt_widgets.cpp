#include "timer/prompts/ui/prompt_widgets.h"

#include "platform/ui/qt_prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace wd {

namespace {
QString Q(const std::string &s) {
    return QString::fromStdString(s);
}

template <typename W> W *Child(QWidget *parent, const char *name, int x, int y, int w, int h) {
    auto *widget = new W(parent);
    widget->setObjectName(name);
    widget->setGeometry(x, y, w, h);
    return widget;
}

void Label(QWidget *parent, const char *text, int x, int y) {
    auto *label = new QLabel(text, parent);
    label->setGeometry(x, y, 110, 13);
}

QPushButton *Button(QWidget *parent, const char *name, const char *text, int x, int y) {
    auto *button = Child<QPushButton>(parent, name, x, y, 75, 25);
    button->setText(text);
    button->setAutoDefault(true); // a button with the focus takes Enter, as in a dialog
    return button;
}

} // namespace

int TextRoom(QWidget *w) {
    if (auto *button = qobject_cast<QPushButton *>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        if (button->autoDefault() || button->isDefault())
            opt.features |= QStyleOptionButton::AutoDefaultButton;
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button).width();
    }
    if (auto *box = qobject_cast<QCheckBox *>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(box);
        opt.text = box->text();
        return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, box).width();
    }
    return w->contentsRect().width();
}

namespace {

QString TextOf(QWidget *w) {
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return button->text();
    return {};
}

// The layout was drawn for a narrow 11-pixel font. Where the desktop's font needs more room, a
// control grows to its text and the controls to its right move along (a text that ran under its
// neighbour pushes it away); labels grow to the font's height around their middle. The window
// grows by what its controls grew.
void GrowToFit(PromptWindowWidget *window) {
    struct Item {
        QWidget *widget;
        QRect design, placed;
    };
    std::vector<Item> items;
    for (QWidget *w : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        items.push_back({w, w->geometry(), w->geometry()});
    std::stable_sort(items.begin(), items.end(),
                     [](const Item &a, const Item &b) { return a.design.x() < b.design.x(); });
    constexpr int kGap = 2;           // the least room between a text and the control beside it
    constexpr int kButtonTextPad = 6; // a button's text does not touch its frame
    constexpr int kLabelTextPad = 4;  // nor a label's the control beside it
    int shift = 0, right = 0, designRight = 0, grownDown = 0;
    for (size_t first = 0; first < items.size();) {
        size_t last = first; // the controls of one column, moved together
        while (last < items.size() && items[last].design.x() == items[first].design.x())
            ++last;
        for (size_t i = first; i < last; ++i)
            for (size_t j = 0; j < first; ++j) {
                const QRect &a = items[j].design, &b = items[i].design;
                if (a.top() <= b.bottom() && b.top() <= a.bottom() && !TextOf(items[j].widget).isEmpty())
                    shift = std::max(shift, items[j].placed.right() + 1 + kGap - b.x());
            }
        for (size_t i = first; i < last; ++i) {
            Item &item = items[i];
            const QString text = TextOf(item.widget);
            const QFontMetrics metrics(item.widget->font());
            const int pad = qobject_cast<QLabel *>(item.widget) ? kLabelTextPad : kButtonTextPad;
            const int extra =
                text.isEmpty() ? 0
                               : std::max(0, metrics.horizontalAdvance(text) + pad - TextRoom(item.widget));
            item.placed = QRect(item.design.x() + shift, item.design.y(), item.design.width() + extra,
                                item.design.height());
            if (qobject_cast<QLabel *>(item.widget) && metrics.height() > item.design.height()) {
                const int more = metrics.height() - item.design.height();
                item.placed.adjust(0, -more / 2, 0, more - more / 2);
                grownDown = std::max(grownDown, item.placed.bottom() - item.design.bottom());
            }
        }
        int buttonWidth = 0; // the buttons of a column stay of one width
        for (size_t i = first; i < last; ++i)
            if (qobject_cast<QPushButton *>(items[i].widget))
                buttonWidth = std::max(buttonWidth, items[i].placed.width());
        for (size_t i = first; i < last; ++i) {
            Item &item = items[i];
            if (qobject_cast<QPushButton *>(item.widget))
                item.placed.setWidth(buttonWidth);
            item.widget->setGeometry(item.placed);
            right = std::max(right, item.placed.right());
            designRight = std::max(designRight, item.design.right());
        }
        first = last;
    }
    window->grown = QSize(std::max(0, right - designRight), grownDown);
}

QComboBox *NameBox(QWidget *parent, const char *name) {
    auto *box = Child<QComboBox>(parent, name, 120, 8, 200, 21);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert); // the list is the timer's, sorted by it
    box->setMaxVisibleItems(8);
    return box;
}

void Fill(QComboBox *box, const std::vector<std::string> &names) {
    const QString typed = box->currentText();
    box->clear();
    for (const std::string &n : names)
        box->addItem(Q(n));
    box->setCurrentIndex(-1);
    box->setEditText(typed);
}

bool SamePlace(const WindowPlace &a, const WindowPlace &b) {
    return a.visible == b.visible && a.minimized == b.minimized && a.x == b.x && a.y == b.y &&
           a.width == b.width && a.height == b.height;
}
} // namespace

PromptWindowWidget::PromptWindowWidget(const char *title) {
    setWindowTitle(title);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
}

void PromptWindowWidget::ReleaseNativeWindow() {
    if (!isVisible() && testAttribute(Qt::WA_WState_Created))
        destroy();
}

void PromptWindowWidget::closeEvent(QCloseEvent *event) {
    // The timer decides what the close box does; the window is hidden by it, never destroyed.
    event->ignore();
    if (onClose)
        onClose();
}

void PromptWindowWidget::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (defaultButton && defaultButton->isEnabled() && defaultButton->isVisible())
            defaultButton->click();
        return;
    case Qt::Key_Escape: // what the close box does, never Cancel
        if (onClose)
            onClose();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

PromptWidgets::PromptWidgets(PromptWindows &windows) : windows_(&windows) {}

void PromptWidgets::Build() {
    if (task_)
        return;
    BuildTaskWindow();
    BuildActivityWindow();
    BuildCompletionWindow();
    if (waiting_)
        Apply(*std::exchange(waiting_, std::nullopt));
}

PromptWidgets::~PromptWidgets() {
    if (display_)
        delete display_.data();
}

void PromptWidgets::BuildTaskWindow() {
    task_ = std::make_unique<PromptWindowWidget>("Wendrake - Task Timer");
    task_->setObjectName("TaskWindow");
    QWidget *w = task_.get();
    Label(w, "Enter a Task Name:", 8, 12);
    taskCombo_ = NameBox(w, "taskName");
    Label(w, "Additional Task Info:", 8, 42);
    taskInfo_ = Child<QLineEdit>(w, "taskInfo", 120, 38, 200, 21);
    Label(w, "Perform Task As:", 8, 72);
    performAs_ = Child<QLineEdit>(w, "performAs", 120, 68, 200, 21);
    begin_ = Button(w, "begin", "Begin", 328, 8);
    begin_->setDefault(true);
    task_->defaultButton = begin_;
    rePrompt_ = Child<QCheckBox>(w, "rePrompt", 328, 38, 75, 25);
    rePrompt_->setText("Re-Prompt");
    finish_ = Button(w, "finish", "Finish", 430, 8);
    finish_->setEnabled(false);
    QPushButton *cancel = Button(w, "cancel", "Cancel", 430, 38);
    displayTimer_ = Button(w, "displayTimer", "Display Timer", 430, 68);

    QObject::connect(begin_, &QPushButton::clicked, w, [this] { windows_->OnTaskBegin(ReadTaskFields()); });
    QObject::connect(finish_, &QPushButton::clicked, w, [this] { windows_->OnTaskFinish(); });
    QObject::connect(cancel, &QPushButton::clicked, w, [this] { windows_->OnTaskCancel(); });
    QObject::connect(displayTimer_, &QPushButton::clicked, w, [this] { windows_->OnDisplayTimer(); });
    QObject::connect(rePrompt_, &QCheckBox::clicked, w, [this] { windows_->OnRePrompt(); });
    task_->onClose = [this] { windows_->OnTaskClose(); };
    GrowToFit(task_.get());
}

void PromptWidgets::BuildActivityWindow() {
    activity_ = std::make_unique<PromptWindowWidget>("Wendrake - Activity Timer");
    activity_->setObjectName("ActivityWindow");
    QWidget *w = activity_.get();
    Label(w, "Enter an Activity Name:", 8, 12);
    activityCombo_ = NameBox(w, "activityName");
    Label(w, "Additional Activity Info:", 8, 42);
    activityInfo_ = Child<QLineEdit>(w, "activityInfo", 120, 38, 200, 21);
    QPushButton *finish = Button(w, "finish", "Finish", 430, 8);
    finish->setDefault(true);
    activity_->defaultButton = finish;
    QPushButton *cancel = Button(w, "cancel", "Cancel", 430, 38);
    QObject::connect(finish, &QPushButton::clicked, w,
                     [this] { windows_->OnActivityFinish(ReadActivityFields()); });
    QObject::connect(cancel, &QPushButton::clicked, w, [this] { windows_->OnActivityCancel(); });
    activity_->onClose = [this] { windows_->OnActivityClose(); };
    GrowToFit(activity_.get());
}

void PromptWidgets::BuildCompletionWindow() {
    completion_ = std::make_unique<PromptWindowWidget>("Wendrake - Task Timer, Save Task?");
    completion_->setObjectName("CompletionWindow");
    QWidget *w = completion_.get();
    auto *label = new QLabel("Task is still open. Please select", w);
    label->setGeometry(8, 12, 110, 13);
    label->setObjectName("completionText");
    QPushButton *save = Button(w, "save", "Save", 100, 8);
    save->setDefault(true);
    completion_->defaultButton = save;
    QPushButton *cont = Button(w, "continue", "Continue", 200, 8);
    QPushButton *cancel = Button(w, "cancel", "Cancel", 300, 8);
    QObject::connect(save, &QPushButton::clicked, w, [this] { windows_->OnCompletionSave(); });
    QObject::connect(cont, &QPushButton::clicked, w, [this] { windows_->OnCompletionContinue(); });
    QObject::connect(cancel, &QPushButton::clicked, w, [this] { windows_->OnCompletionCancel(); });
    completion_->onClose = [this] { windows_->OnCompletionClose(); };
    GrowToFit(completion_.get());
}

TaskFields PromptWidgets::ReadTaskFields() const {
    return {taskCombo_->currentText().toStdString(), taskInfo_->text().toStdString(),
            performAs_->text().toStdString()};
}

ActivityFields PromptWidgets::ReadActivityFields() const {
    return {activityCombo_->currentText().toStdString(), activityInfo_->text().toStdString()};
}

void PromptWidgets::Place(PromptWindowWidget *widget, const WindowPlace &place, const WindowPlace &before) {
    if (!first_ && SamePlace(place, before))
        return; // the user may have moved it meanwhile
    if (!place.visible) {
        widget->hide();
        return;
    }
    if (place.width > 0 && place.height > 0) {
        const QSize grown = static_cast<PromptWindowWidget *>(widget)->grown;
        widget->setFixedSize(place.width + grown.width(), place.height + grown.height());
    }
    if (place.x != before.x || place.y != before.y || !before.visible || first_)
        widget->move(place.x, place.y);
    if (place.minimized)
        widget->showMinimized();
    else
        widget->showNormal();
}

void PromptWidgets::Show(const PromptView &view) {
    if (task_) {
        Apply(view);
        return;
    }
    // Until a window shows, none is built: a timer that never prompts loads no fonts or styles.
    waiting_ = view;
    if (view.task.visible || view.activity.visible || view.completion.visible)
        Build();
}

void PromptWidgets::Apply(const PromptView &view) {
    if (first_ || view.taskNames != shown_.taskNames)
        Fill(taskCombo_, view.taskNames);
    if (first_ || view.activityNames != shown_.activityNames)
        Fill(activityCombo_, view.activityNames);
    if (!view.taskSelected.empty() &&
        (first_ || view.taskSelected != shown_.taskSelected || view.taskNames != shown_.taskNames))
        taskCombo_->setCurrentIndex(taskCombo_->findText(Q(view.taskSelected), Qt::MatchFixedString));
    if (first_ || view.performAs != shown_.performAs)
        performAs_->setText(Q(view.performAs));
    if (view.fieldsCleared != shown_.fieldsCleared) {
        activityCombo_->setCurrentIndex(-1);
        activityCombo_->setEditText({});
        activityInfo_->clear();
    }
    begin_->setEnabled(view.beginEnabled);
    finish_->setEnabled(view.finishEnabled);
    finish_->setText(Q(view.finishCaption));
    if (view.finishFocused)
        finish_->setFocus();
    rePrompt_->setChecked(view.rePromptChecked);
    displayTimer_->setVisible(view.displayTimerVisible);
    const bool wasShown = shown_.task.visible || shown_.activity.visible || shown_.completion.visible;
    Place(task_.get(), view.task, shown_.task);
    Place(activity_.get(), view.activity, shown_.activity);
    Place(completion_.get(), view.completion, shown_.completion);
    shown_ = view;
    first_ = false;
    if (wasShown && !view.task.visible && !view.activity.visible && !view.completion.visible)
        QTimer::singleShot(0, task_.get(), [this] { ReleaseWhileHidden(); });
}

void PromptWidgets::ReleaseWhileHidden() {
    if (shown_.task.visible || shown_.activity.visible || shown_.completion.visible || display_)
        return;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return; // a message box of ours is still open
    for (PromptWindowWidget *w : {task_.get(), activity_.get(), completion_.get()})
        w->ReleaseNativeWindow();
    malloc_trim(0); // the painting's buffers and caches, freed, go back to the system
}

QWidget *PromptWidgets::Window(PromptWindow window) {
    Build();
    switch (window) {
    case PromptWindow::Task:
        return task_.get();
    case PromptWindow::Activity:
        return activity_.get();
    case PromptWindow::Completion:
        break;
    }
    return completion_.get();
}

void PromptWidgets::BringToFront(PromptWindow window) {
    QWidget *w = Window(window);
    w->raise();
    w->activateWindow();
}

std::pair<int, int> PromptWidgets::Position(PromptWindow window) {
    const QPoint p = Window(window)->frameGeometry().topLeft();
    return {p.x(), p.y()};
}

QMessageBox *PromptWidgets::Display() {
    return display_.data();
}

bool PromptWidgets::DisplayOpen() {
    return !display_.isNull();
}

void PromptWidgets::OpenDisplay(const std::string &text) {
    // Not modal: the tick goes on and refreshes the text while the box is open.
    auto *box = new QMessageBox(QMessageBox::NoIcon, "Wendrake Timer", Q(text), QMessageBox::Ok);
    box->setObjectName("TimerDisplay");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    QObject::connect(box, &QMessageBox::finished, box, [this] { windows_->OnDisplayClosed(); });
    display_ = box;
    box->show();
    box->raise();
    box->activateWindow();
}

bool PromptWidgets::ShowMessage(PromptWindow owner, const std::string &caption, const std::string &text) {
    ShowMessageOver(Window(owner), caption, text, MessageIcon::Information);
    return true;
}

bool PromptWidgets::Ask(PromptWindow owner, const std::string &caption, const std::string &text,
                        std::function<void(MessageAnswer)> done) {
    AskOver(Window(owner), caption, text, std::move(done));
    return true;
}

void PromptWidgets::SetDisplayText(const std::string &text) {
    if (display_)
        display_->setText(Q(text));
}

} // namespace wd
