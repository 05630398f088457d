/*
 * Edits three defaults kept in ctx_.reg: the colour for new users and the default day and week
 * hours. Hours appear in spin boxes as hours with two decimals but are stored as the text of an
 * integer position, hours × 100, so 7.5 hours is 750. ShowValues fills the editors with filling_
 * set, so the valueChanged handlers do not write back; later edits go straight into reg. The
 * colour dialog sits behind the replaceable pickColor callback, and presses on the users scroll
 * box reach onUsersBoxPressed when it is set.
 */
#include "viewer/options/all_users_tab.h"

#include "components/qt_color.h"
#include "viewer/main/core/viewer_context.h"
#include "viewer/options/options_values.h"

#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace wd {

namespace {

// The range runs from kMinHoursPosition/100 to maxPosition/100, in quarter-hour steps.
QDoubleSpinBox *HoursBox(QWidget *parent, const char *name, int maxPosition) {
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setDecimals(2);
    box->setRange(kMinHoursPosition / 100.0, maxPosition / 100.0);
    box->setSingleStep(0.25);
    return box;
}

int Position(double hours) {
    // Rounds to the nearest position, so 7.499999 hours gives 750.
    return static_cast<int>(std::lround(hours * 100.0));
}

} // namespace

AllUsersTab::AllUsersTab(ViewerContext &ctx, QWidget *parent) : QWidget(parent), ctx_(ctx) {
    setObjectName("AllUsersTab");
    auto *layout = new QVBoxLayout(this);

    auto *options = new QGroupBox(tr("User Options "), this);
    auto *grid = new QGridLayout(options);
    PegtopColorBox1 = new QPushButton(options);
    PegtopColorBox1->setObjectName("PegtopColorBox1");
    PegtopColorBox1->setToolTip(tr("Color to assign newly added users"));
    PegtopColorBox1->setFixedSize(48, 22);
    grid->addWidget(new QLabel(tr("Default Color"), options), 0, 0);
    grid->addWidget(PegtopColorBox1, 0, 1);
    MaskEdit1 = HoursBox(options, "MaskEdit1", kMaxDayHoursPosition);
    MaskEdit2 = HoursBox(options, "MaskEdit2", kMaxWeekHoursPosition);
    grid->addWidget(new QLabel(tr("Default Day Hours"), options), 0, 2);
    grid->addWidget(MaskEdit1, 0, 3);
    grid->addWidget(new QLabel(tr("Default Week Hours"), options), 0, 4);
    grid->addWidget(MaskEdit2, 0, 5);
    // "\r" breaks are turned into "\n", which QLabel shows as new lines.
    Label5 = new QLabel(
        tr("Right click user names\rto activate, deactivate\ror remove and adjust\rindividual hours.")
            .replace('\r', '\n'),
        options);
    Label5->setObjectName("Label5");
    grid->addWidget(Label5, 0, 6, 2, 1);
    grid->setColumnStretch(7, 1);
    layout->addWidget(options);

    ScrollBox3 = new QScrollArea(this);
    ScrollBox3->setObjectName("ScrollBox3");
    ScrollBox3->setWidgetResizable(true);
    usersBox_ = new QWidget(ScrollBox3);
    usersBox_->setObjectName("UsersScrollBox");
    usersBox_->setLayout(new QVBoxLayout);
    usersBox_->layout()->setAlignment(Qt::AlignTop);
    // The filter catches presses on the box itself, including its empty area below the users.
    usersBox_->installEventFilter(this);
    ScrollBox3->setWidget(usersBox_);
    layout->addWidget(ScrollBox3, 1);

    pickColor = [this](uint32_t from) -> std::optional<uint32_t> {
        const QColor c = QColorDialog::getColor(ToQColor(from), this, tr("Default Color"));
        if (!c.isValid())
            return std::nullopt;
        return FromQColor(c);
    };
    connect(PegtopColorBox1, &QPushButton::clicked, this, [this] { PegtopColorBox1Click(); });
    connect(MaskEdit1, &QDoubleSpinBox::valueChanged, this, [this](double h) { UpDown1Click(h); });
    connect(MaskEdit2, &QDoubleSpinBox::valueChanged, this, [this](double h) { UpDown2Click(h); });
    ShowValues();
}

void AllUsersTab::ShowValues() {
    filling_ = true;
    PaintColorBox();
    // Stored hours outside the editors' ranges (or no number) are brought to the nearest end and
    // kept so: new users start with what the page shows.
    const int day = HoursPosition(ctx_.reg.DefaultDayHoursText, kMaxDayHoursPosition);
    const int week = HoursPosition(ctx_.reg.DefaultWeekHoursText, kMaxWeekHoursPosition);
    ctx_.reg.DefaultDayHoursText = HoursPositionText(day);
    ctx_.reg.DefaultWeekHoursText = HoursPositionText(week);
    MaskEdit1->setValue(day / 100.0);
    MaskEdit2->setValue(week / 100.0);
    filling_ = false;
}

void AllUsersTab::PaintColorBox() {
    PegtopColorBox1->setStyleSheet(QString("background-color: %1; border: 1px solid gray;")
                                       .arg(ToQColor(ctx_.reg.DefaultUserColor).name()));
}

void AllUsersTab::PegtopColorBox1Click() {
    // Without a picker, pressing the button does nothing.
    if (!pickColor)
        return;
    if (std::optional<uint32_t> color = pickColor(ctx_.reg.DefaultUserColor)) {
        ctx_.reg.DefaultUserColor = *color;
        PaintColorBox();
    }
}

// The clamp keeps a stored position within the day range even if the value came from outside the
// editor's limits.
void AllUsersTab::UpDown1Click(double hours) {
    if (!filling_)
        ctx_.reg.DefaultDayHoursText =
            HoursPositionText(std::clamp(Position(hours), kMinHoursPosition, kMaxDayHoursPosition));
}

void AllUsersTab::UpDown2Click(double hours) {
    if (!filling_)
        ctx_.reg.DefaultWeekHoursText =
            HoursPositionText(std::clamp(Position(hours), kMinHoursPosition, kMaxWeekHoursPosition));
}

bool AllUsersTab::eventFilter(QObject *watched, QEvent *event) {
    if (watched == usersBox_ && event->type() == QEvent::MouseButtonPress && onUsersBoxPressed)
        onUsersBoxPressed();
    // The event is passed on, never consumed.
    return QWidget::eventFilter(watched, event);
}

} // namespace wd
