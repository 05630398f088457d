/*
 * Builds the Settings tab and keeps it in step with the viewer context. ShowValues fills the timer
 * settings and name lists from an OptionsValues, and TakeValues reads them back, so those values
 * live only in the controls until the form applies them. The viewer options (purge flags, script
 * maker, precision, calendar start, Excel format, formulas, HTML and print settings) are written
 * into ctx_ as each control changes. While ShowValues runs, filling_ keeps the change signals of
 * its own setters from marking a change; user edits set ctx_.SettingsChanged and call onChange.
 * resizeEvent switches the groups between a four-column layout and a two-row layout.
 */
#include "viewer/options/settings_tab.h"

#include "platform/files/paths.h"
#include "platform/text/text.h"
#include "viewer/main/core/viewer_context.h"
#include "viewer/options/sheet_output_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

namespace wd {

namespace {

// The tag is stored as the "Tag" property, the number that HintText turns into a hint text.
QSpinBox *MakeSpin(QWidget *parent, const char *name, int min, int max, int step, int tag) {
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(min, max);
    spin->setSingleStep(step);
    spin->setProperty("Tag", tag);
    return spin;
}

// A caption whose hint is that of the control beside it.
QLabel *MakeLabel(QWidget *parent, const char *name, const QString &text, int tag) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setProperty("Tag", tag);
    return label;
}

// Splits on newlines only. An empty memo gives one empty line, and a trailing newline gives a
// trailing empty name; both are kept.
std::vector<std::string> MemoLines(const QPlainTextEdit *memo) {
    std::vector<std::string> lines;
    for (const QString &line : memo->toPlainText().split('\n'))
        lines.push_back(line.toStdString());
    return lines;
}

void SetMemoLines(QPlainTextEdit *memo, const std::vector<std::string> &lines) {
    memo->setPlainText(QString::fromStdString(JoinLines(lines, "\n")));
}

} // namespace

SettingsTab::SettingsTab(ViewerContext &ctx, QWidget *parent) : QWidget(parent), ctx_(ctx) {
    setObjectName("SettingsTab");
    grid_ = new QGridLayout(this);
    // Arrange places the groups; the page's least width is that of two rows.
    grid_->setSizeConstraint(QLayout::SetNoConstraint);

    auto *logger = new QGroupBox(tr("Logger Options"), this);
    auto *lg = new QGridLayout(logger);
    // SpinEdit1 allows 0 to 999999 in steps of 30, and SpinEdit2 allows 0 to 300 in steps of 9.
    // Their floors of 30 and 9 are enforced in SpinEdit1Change, not by these ranges.
    SpinEdit1 = MakeSpin(logger, "SpinEdit1", 0, 999999, 30, 5);
    SpinEdit2 = MakeSpin(logger, "SpinEdit2", 0, kMaxLatency, 9, 6);
    SpinEdit9 = MakeSpin(logger, "SpinEdit9", kMinDaysInRecent, kMaxDaysInRecent, 1, 19);
    // Each echo label carries the same tag as its spin box, so both lead to the same hint.
    StaticText3 = MakeLabel(logger, "StaticText3", QString(), 5);
    StaticText4 = MakeLabel(logger, "StaticText4", QString(), 6);
    lg->addWidget(MakeLabel(logger, "StaticText1", tr("Idle Timer (Seconds)"), 5), 0, 0);
    lg->addWidget(SpinEdit1, 0, 1);
    lg->addWidget(StaticText3, 0, 2);
    lg->addWidget(MakeLabel(logger, "StaticText2", tr("Focus Latency (Seconds)"), 6), 1, 0);
    lg->addWidget(SpinEdit2, 1, 1);
    lg->addWidget(StaticText4, 1, 2);
    lg->addWidget(MakeLabel(logger, "StaticText7", tr("Days in Most Recent:"), 19), 2, 0);
    lg->addWidget(SpinEdit9, 2, 1);
    logger_ = logger;

    auto *purge = new QGroupBox(tr("Purge"), this);
    auto *pv = new QGridLayout(purge);
    // AddCheck parents each box to the tab, and adding it to the group's layout then moves it into
    // the group box.
    CheckBox9 = AddCheck("CheckBox9", tr("Purge Outdated Data"), 1);
    CheckBox10 = AddCheck("CheckBox10", tr("Retain Percent"), 2);
    CheckBox12 = AddCheck("CheckBox12", tr("Purge Previous Data "), 3);
    CheckBox1 = AddCheck("CheckBox1", tr("Compare Paths"), 4);
    CheckBox14 = AddCheck("CheckBox14", tr("Display Extended Info"), 11);
    int at = 0;
    // Places the boxes in two columns by at / 2 and at % 2: CheckBox9 at (0,0), CheckBox10 at
    // (0,1), CheckBox12 at (1,0), CheckBox1 at (1,1) and CheckBox14 at (2,0). All five share
    // CheckBox9Click.
    for (QCheckBox *c : {CheckBox9, CheckBox10, CheckBox12, CheckBox1, CheckBox14}) {
        pv->addWidget(c, at / 2, at % 2);
        ++at;
        connect(c, &QCheckBox::clicked, this, [this] { CheckBox9Click(); });
    }
    purge_ = purge;

    auto *task = new QGroupBox(tr("Task Logging"), this);
    auto *tv = new QVBoxLayout(task);
    CheckBox5 = AddCheck("CheckBox5", tr("Enable"), 8);
    CheckBox7 = AddCheck("CheckBox7", tr("Re-Prompt"), 9);
    CheckBox8 = AddCheck("CheckBox8", tr("When Session Begins"), 7);
    CheckBox17 = AddCheck("CheckBox17", tr("Allow Display Timer"), 20);
    Memo1 = new QPlainTextEdit(task);
    Memo1->setObjectName("Memo1");
    Memo1->setProperty("Tag", 10);
    for (QWidget *w : std::initializer_list<QWidget *>{CheckBox5, CheckBox7, CheckBox8, CheckBox17, Memo1})
        tv->addWidget(w);
    task_ = task;

    auto *activity = new QGroupBox(tr("Activity Logging"), this);
    auto *av = new QVBoxLayout(activity);
    CheckBox6 = AddCheck("CheckBox6", tr("Enable"), 12);
    CheckBox13 = AddCheck("CheckBox13", tr("Increment Timers"), 13);
    CheckBox18 = AddCheck("CheckBox18", tr("Use as Default:"), 21);
    Edit2 = new QLineEdit(activity);
    Edit2->setObjectName("Edit2");
    SpinEdit5 = MakeSpin(activity, "SpinEdit5", kMinActivityMinutes, kMaxActivityMinutes, 5, 14);
    Memo2 = new QPlainTextEdit(activity);
    Memo2->setObjectName("Memo2");
    Memo2->setProperty("Tag", 15);
    for (QWidget *w : std::initializer_list<QWidget *>{CheckBox6, CheckBox13, CheckBox18, Edit2})
        av->addWidget(w);
    auto *minutes = new QHBoxLayout;
    minutes->addWidget(MakeLabel(activity, "StaticText5", tr("Activity (Minutes)"), 14));
    minutes->addWidget(SpinEdit5, 1);
    av->addLayout(minutes);
    av->addWidget(Memo2);
    activity_ = activity;

    auto *viewer = new QGroupBox(tr("Viewer Options"), this);
    auto *vg = new QGridLayout(viewer);
    // The viewer options pass tag 0, so AddCheck gives them no Tag property and they have no hint.
    CheckBox4 = AddCheck("CheckBox4", tr("Purge Outdated Data"), 0);
    CheckBox11 = AddCheck("CheckBox11", tr("Purge Previous Data"), 0);
    CheckBox16 = AddCheck("CheckBox16", tr("Show Script Maker"), 0);
    // SpinEdit8 holds the number of decimals shown, from 0 to 3.
    SpinEdit8 = MakeSpin(viewer, "SpinEdit8", 0, 3, 1, 0);
    ComboBox1 = new QComboBox(viewer);
    ComboBox1->setObjectName("ComboBox1");
    // The items start at Sunday, matching CalendarFirstDay, where item 0 is Sunday.
    ComboBox1->addItems({tr("Sunday"), tr("Monday"), tr("Tuesday"), tr("Wednesday"), tr("Thursday"),
                         tr("Friday"), tr("Saturday")});
    vg->addWidget(CheckBox4, 0, 0);
    vg->addWidget(CheckBox11, 0, 1);
    vg->addWidget(CheckBox16, 1, 0);
    vg->addWidget(new QLabel(tr("Display Precision"), viewer), 2, 0);
    vg->addWidget(SpinEdit8, 2, 1);
    vg->addWidget(new QLabel(tr("Calendar Start"), viewer), 3, 0);
    vg->addWidget(ComboBox1, 3, 1);
    auto *html = new QPushButton(tr("Html  Formatting..."), viewer);
    html->setObjectName("Button9");
    auto *print = new QPushButton(tr("Printer Formatting..."), viewer);
    print->setObjectName("Button10");
    vg->addWidget(html, 5, 0);
    vg->addWidget(print, 5, 1);
    auto *excel = new QGroupBox(tr("Excel Format"), viewer);
    excel->setObjectName("RadioGroup1");
    auto *ev = new QHBoxLayout(excel);
    // Index 0 is "Excel 5" and index 1 is "Excel 97"; RadioGroup1Click and ShowValues use the same
    // order.
    const char *formats[] = {"Excel 5", "Excel 97"};
    for (int i = 0; i < 2; ++i) {
        RadioGroup1[i] = new QRadioButton(tr(formats[i]), excel);
        ev->addWidget(RadioGroup1[i]);
        connect(RadioGroup1[i], &QRadioButton::clicked, this, [this, i] { RadioGroup1Click(i); });
    }
    vg->addWidget(excel, 4, 0);
    CheckBox2 = AddCheck("CheckBox2", tr("Save Formulas"), 0);
    vg->addWidget(CheckBox2, 4, 1);
    connect(CheckBox2, &QCheckBox::clicked, this, [this](bool on) { CheckBox2Click(on); });
    connect(html, &QPushButton::clicked, this, [this] { Button9Click(); });
    connect(print, &QPushButton::clicked, this, [this] { Button10Click(); });
    // Any callable may replace execDialog. Buttons 9 and 10 take the dialog's settings only when
    // it returns true.
    execDialog = [](QDialog &dialog) { return dialog.exec() == QDialog::Accepted; };
    viewer_ = viewer;

    Label11 = new QLabel(this);
    Label11->setObjectName("Label11");
    Label9 = new QLabel(tr("Display Privacy Code"), this);
    Label9->setObjectName("Label9");
    Label9->setCursor(Qt::PointingHandCursor);
    // Label9 works like a link: the tab's eventFilter turns a mouse release on it into
    // Label9Click.
    Label9->installEventFilter(this);
    auto *where = new QHBoxLayout;
    where->addWidget(Label11, 1);
    where->addWidget(Label9);
    where_ = where;
    // The tab starts in four columns, and resizeEvent switches it once a real width is known.
    Arrange(false);

    // Tight rows: the whole tab fits the options panel of a 1366 x 768 screen.
    grid_->setContentsMargins(6, 4, 6, 4);
    grid_->setVerticalSpacing(2);
    // Only the direct child groups are tightened; the Excel group nested inside the viewer group
    // keeps its own margins.
    for (QGroupBox *g : findChildren<QGroupBox *>(Qt::FindDirectChildrenOnly)) {
        g->layout()->setContentsMargins(6, 2, 6, 2);
        g->layout()->setSpacing(2);
    }

    // The four spin boxes share one handler, which tells them apart by sender. Only SpinEdit1 and
    // SpinEdit2 get an echo and a floor; the other two only mark a change. valueChanged also fires
    // for setValue in ShowValues, where filling_ keeps MarkChanged quiet.
    for (QSpinBox *s : {SpinEdit1, SpinEdit2, SpinEdit9, SpinEdit5})
        connect(s, &QSpinBox::valueChanged, this, [this, s] { SpinEdit1Change(s); });
    // QCheckBox::clicked comes only from the user, not from setChecked, so these handlers do not
    // run while ShowValues fills the boxes.
    for (QCheckBox *c : {CheckBox5, CheckBox7, CheckBox8, CheckBox6, CheckBox13})
        connect(c, &QCheckBox::clicked, this, [this] { CheckBox5Click(); });
    for (QCheckBox *c : {CheckBox17, CheckBox18})
        connect(c, &QCheckBox::clicked, this, [this] { MarkChanged(); });
    connect(Edit2, &QLineEdit::textEdited, this, [this] { MarkChanged(); });
    // textChanged also fires for setPlainText, which is why Memo1KeyUp returns at once while
    // filling_ is set.
    for (QPlainTextEdit *m : {Memo1, Memo2})
        connect(m, &QPlainTextEdit::textChanged, this, [this, m] { Memo1KeyUp(m); });
    // The viewer options write straight into ctx_.reg and never call MarkChanged, so they do not
    // set SettingsChanged.
    connect(CheckBox4, &QCheckBox::clicked, this, [this](bool on) { ctx_.reg.View_AlwaysPurge = on; });
    connect(CheckBox11, &QCheckBox::clicked, this, [this](bool on) { ctx_.reg.View_PurgePrevious = on; });
    connect(CheckBox16, &QCheckBox::clicked, this, [this](bool on) {
        ctx_.reg.ShowScriptMaker = on;
        if (onViewerSettings)
            onViewerSettings();
    });
    connect(SpinEdit8, &QSpinBox::valueChanged, this, [this](int v) { SpinEdit8Change(v); });
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int i) { ComboBox1Change(i); });
}

void SettingsTab::Arrange(bool twoRows) {
    // Removes all the groups, then adds them again, so the same widgets can be laid out in either
    // arrangement.
    twoRows_ = twoRows;
    for (QWidget *w : {logger_, purge_, task_, activity_, viewer_})
        grid_->removeWidget(w);
    grid_->removeItem(where_);
    for (int c = 0; c < 4; ++c)
        grid_->setColumnStretch(c, 0);
    // Four columns: logger and purge, task, activity, viewer; two rows: the first two of them
    // above the other two.
    grid_->addWidget(logger_, 0, 0);
    grid_->addWidget(purge_, 1, 0);
    grid_->addWidget(task_, 0, 1, 2, 1);
    // In four columns, activity sits in column 2 and viewer in column 3, each spanning rows 0 and
    // 1. In two rows, both sit in row 2, in columns 0 and 1.
    grid_->addWidget(activity_, twoRows ? 2 : 0, twoRows ? 0 : 2, twoRows ? 1 : 2, 1);
    grid_->addWidget(viewer_, twoRows ? 2 : 0, twoRows ? 1 : 3, twoRows ? 1 : 2, 1);
    // The path and privacy line spans all four columns on row 2, or two columns on row 3.
    grid_->addLayout(where_, twoRows ? 3 : 2, 0, 1, twoRows ? 2 : 4);
    updateGeometry();
}

// The width of the four-column layout. For example, with the logger or purge group 200 wide, task
// 180, activity 180, viewer 220, spacing 6 and margins 6 + 6, the result is 200 + 180 + 180 + 220
// + 18 + 12 = 810.
int SettingsTab::FourColumnsWidth() const {
    const QMargins m = grid_->contentsMargins();
    return std::max(logger_->minimumSizeHint().width(), purge_->minimumSizeHint().width()) +
           task_->minimumSizeHint().width() + activity_->minimumSizeHint().width() +
           viewer_->minimumSizeHint().width() + 3 * grid_->horizontalSpacing() + m.left() + m.right();
}

// The least width is that of the wider row of the two-row layout plus one gap and the margins.
// With the figures above, row one is 380 and row two is 400, giving 400 + 6 + 12 = 418.
QSize SettingsTab::minimumSizeHint() const {
    const QMargins m = grid_->contentsMargins();
    const int first = std::max(logger_->minimumSizeHint().width(), purge_->minimumSizeHint().width()) +
                      task_->minimumSizeHint().width();
    const int second = activity_->minimumSizeHint().width() + viewer_->minimumSizeHint().width();
    return {std::max(first, second) + grid_->horizontalSpacing() + m.left() + m.right(),
            grid_->minimumSize().height()};
}

void SettingsTab::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Any width below FourColumnsWidth chooses two rows. Arrange runs only when the choice
    // changes, not on every resize.
    if (const bool two = width() < FourColumnsWidth(); two != twoRows_)
        Arrange(two);
}

QCheckBox *SettingsTab::AddCheck(const char *name, const QString &caption, int tag) {
    auto *box = new QCheckBox(caption, this);
    box->setObjectName(name);
    // A tag of 0 or less leaves the box without a Tag property.
    if (tag > 0)
        box->setProperty("Tag", tag);
    return box;
}

void SettingsTab::Button9Click() {
    HtmlSettingsDialog dialog(ctx_.ShadowWorkbook.html, this);
    // The new settings are assigned only when execDialog exists and reports acceptance; on cancel,
    // ctx_.ShadowWorkbook.html is not assigned.
    if (execDialog && execDialog(dialog))
        ctx_.ShadowWorkbook.html = dialog.Settings();
}

void SettingsTab::Button10Click() {
    PrintSettingsDialog dialog(ctx_.ShadowWorkbook.print, this);
    if (execDialog && execDialog(dialog))
        ctx_.ShadowWorkbook.print = dialog.Settings();
}

void SettingsTab::ShowValues(const OptionsValues &v) {
    // The echo labels are set directly because setValue emits valueChanged only when the value
    // differs, so SpinEdit1Change may not run.
    filling_ = true;
    SpinEdit1->setValue(v.idleTimer);
    SpinEdit2->setValue(v.latency);
    SpinEdit9->setValue(v.daysInRecent);
    SpinEdit5->setValue(v.activityMinutes);
    StaticText3->setText(QString::fromStdString(IdleTimerEcho(v.idleTimer)));
    StaticText4->setText(QString::fromStdString(LatencyEcho(v.latency)));
    CheckBox9->setChecked(v.logAlwaysPurge);
    CheckBox10->setChecked(v.retainPercents);
    CheckBox12->setChecked(v.logPurgePrevious);
    CheckBox1->setChecked(v.comparePath);
    CheckBox14->setChecked(v.extendedDisplay);
    CheckBox5->setChecked(v.taskPrompt);
    CheckBox7->setChecked(v.taskRePrompt);
    CheckBox8->setChecked(v.taskPromptOnSessionStart);
    CheckBox17->setChecked(v.allowDisplayTimer);
    CheckBox6->setChecked(v.activityPrompt);
    CheckBox13->setChecked(v.incrementTimers);
    CheckBox18->setChecked(v.activityUseDefault);
    Edit2->setText(QString::fromStdString(v.activityDefault));
    SetMemoLines(Memo1, v.taskNames);
    SetMemoLines(Memo2, v.activityNames);
    CheckBox4->setChecked(ctx_.reg.View_AlwaysPurge);
    CheckBox11->setChecked(ctx_.reg.View_PurgePrevious);
    CheckBox16->setChecked(ctx_.reg.ShowScriptMaker);
    SpinEdit8->setValue(ctx_.reg.DisplayPrecision);
    // Changing the index runs ComboBox1Change, which has no filling_ guard and can call
    // onCalendarStart during the fill.
    ComboBox1->setCurrentIndex(ctx_.reg.CalendarFirstDay);
    // Any format name other than "Excel 5" selects Excel 97.
    RadioGroup1[ctx_.reg.ExcelFormatName == "Excel 5" ? 0 : 1]->setChecked(true);
    CheckBox2->setChecked(ctx_.SaveFormulas);
    // setChecked does not emit clicked, so CheckBox9Click does not run here, and this line sets
    // CheckBox10's enabled state from the loaded purge flag.
    CheckBox10->setEnabled(v.logAlwaysPurge);
    Label11->setText(tr("Settings from:  ") + QString::fromStdString(ctx_.SettingsIniPath()));
    filling_ = false;
    CheckBox5Click(); // the enables only: filling_ kept the change marks away
}

// Reads back only the timer settings and the name lists. The viewer options are already in ctx_,
// and the apps and exts of v are left untouched.
void SettingsTab::TakeValues(OptionsValues &v) const {
    v.idleTimer = SpinEdit1->value();
    v.latency = SpinEdit2->value();
    v.daysInRecent = SpinEdit9->value();
    v.activityMinutes = SpinEdit5->value();
    v.logAlwaysPurge = CheckBox9->isChecked();
    v.retainPercents = CheckBox10->isChecked();
    v.logPurgePrevious = CheckBox12->isChecked();
    v.comparePath = CheckBox1->isChecked();
    v.extendedDisplay = CheckBox14->isChecked();
    v.taskPrompt = CheckBox5->isChecked();
    v.taskRePrompt = CheckBox7->isChecked();
    v.taskPromptOnSessionStart = CheckBox8->isChecked();
    v.allowDisplayTimer = CheckBox17->isChecked();
    v.activityPrompt = CheckBox6->isChecked();
    v.incrementTimers = CheckBox13->isChecked();
    v.activityUseDefault = CheckBox18->isChecked();
    v.activityDefault = Edit2->text().toStdString();
    v.taskNames = MemoLines(Memo1);
    v.activityNames = MemoLines(Memo2);
}

void SettingsTab::EnableScriptMaker(bool on) {
    CheckBox16->setEnabled(on);
}

void SettingsTab::MarkChanged() {
    // Only user edits count: values put in by code while filling never mark a change.
    if (filling_)
        return;
    // The flag is set before onChange runs, so the callback already sees it.
    ctx_.SettingsChanged = true;
    if (onChange)
        onChange();
}

void SettingsTab::SpinEdit1Change(QSpinBox *sender) {
    // For example, if the user enters 10, the echo first shows 10 seconds, and the forced value 30
    // then repeats the handler; MarkChanged runs in both passes.
    if (sender == SpinEdit1) {
        StaticText3->setText(QString::fromStdString(IdleTimerEcho(sender->value())));
        if (sender->value() < kMinIdleTimer)
            sender->setValue(kMinIdleTimer); // runs this handler again, so the echo shows 30
    } else if (sender == SpinEdit2) {
        StaticText4->setText(QString::fromStdString(LatencyEcho(sender->value())));
        if (sender->value() < kMinLatency)
            sender->setValue(kMinLatency);
    }
    MarkChanged();
}

// Shared by all five purge boxes: Retain Percent can be changed only while Purge Outdated Data is
// checked.
void SettingsTab::CheckBox9Click() {
    CheckBox10->setEnabled(CheckBox9->isChecked());
    MarkChanged();
}

// CheckBox5 controls the other task controls, and CheckBox6 controls CheckBox13 and Memo2.
// CheckBox18, Edit2 and SpinEdit5 stay enabled either way.
void SettingsTab::CheckBox5Click() {
    const bool task = CheckBox5->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{CheckBox7, CheckBox8, CheckBox17, Memo1})
        w->setEnabled(task);
    CheckBox13->setEnabled(CheckBox6->isChecked());
    Memo2->setEnabled(CheckBox6->isChecked());
    MarkChanged();
}

void SettingsTab::Memo1KeyUp(QPlainTextEdit *memo) {
    if (filling_)
        return;
    // A bar in a name is refused as it is typed: every line holding one loses its last character,
    // at each key until none is left; Apply refuses one that is still there.
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
        if (!block.text().contains('|'))
            continue;
        // The message appears only while the tab is on show.
        if (isVisible())
            ctx_.prompter->ShowMessage("WendrakeView", kBarNotAllowed, MessageIcon::None);
        // The blocker keeps the deletion from firing textChanged and re-entering this handler. For
        // example, "a|bc" becomes "a|b" on this pass.
        const QSignalBlocker quiet(memo);
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.deletePreviousChar();
    }
    MarkChanged();
}

void SettingsTab::ComboBox1Change(int index) {
    // The index is stored as it comes, with 0 meaning Sunday; -1 is stored too.
    ctx_.reg.CalendarFirstDay = index;
    // Without a chosen day the calendar keeps its first day.
    if (index >= 0 && onCalendarStart)
        onCalendarStart();
}

void SettingsTab::SpinEdit8Change(int value) {
    // The precision is always stored. The main window is told only after a user change while the
    // tab is visible.
    ctx_.reg.DisplayPrecision = value;
    if (!filling_ && isVisible() && onDisplayPrecision)
        onDisplayPrecision();
}

void SettingsTab::RadioGroup1Click(int index) {
    // Index 0 stores "Excel 5"; any other index stores "Excel 97".
    ctx_.reg.ExcelFormatName = index == 0 ? "Excel 5" : "Excel 97";
}

void SettingsTab::CheckBox2Click(bool checked) {
    ctx_.SaveFormulas = checked;
}

bool SettingsTab::eventFilter(QObject *watched, QEvent *event) {
    if (watched == Label9 && event->type() == QEvent::MouseButtonRelease)
        Label9Click();
    // Returns the base result, so the mouse release still reaches Label9.
    return QWidget::eventFilter(watched, event);
}

void SettingsTab::Label9Click() {
    // The code itself is never shown: the label only tells whether one is set.
    if (Label9->text() == tr("Display Privacy Code"))
        Label9->setText(ctx_.common.settings.PrivacyCode.empty() ? tr("Privacy Code: not set")
                                                                 : tr("Privacy Code: set"));
    else
        Label9->setText(tr("Display Privacy Code"));
}

} // namespace wd
