// The options page's All Users tab: the colour and the day and week hours a newly found user
// starts with, a usage note, and the scroll box where the main window lays out its users. What
// it changes is the viewer's own settings and takes effect at once (no Apply).
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace wd {

struct ViewerContext;

class AllUsersTab : public QWidget {
    Q_OBJECT
public:
    AllUsersTab(ViewerContext &ctx, QWidget *parent = nullptr);

    // The stored colour and hours into the controls, the hours brought into the editors' ranges.
    void ShowValues();
    // Where the main window puts its per-user boxes, labels and hour editors.
    QWidget *UsersBox() const { return usersBox_; }

    // "Default Color" pressed: a new colour, or nothing when the choice was cancelled.
    void PegtopColorBox1Click();
    // The default hours' editors changed by the user (hours, stepped in quarters of an hour).
    void UpDown1Click(double hours);
    void UpDown2Click(double hours);

    // Asks for a colour starting from the given one; QColorDialog by default.
    std::function<std::optional<uint32_t>(uint32_t)> pickColor;
    // A press on the scroll box's free space: the main window hides its per-user hour editors.
    std::function<void()> onUsersBoxPressed;

    QPushButton *ColorBox() const { return PegtopColorBox1; }
    QDoubleSpinBox *DayHours() const { return MaskEdit1; }
    QDoubleSpinBox *WeekHours() const { return MaskEdit2; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void PaintColorBox();

    ViewerContext &ctx_;
    bool filling_ = false;
    QPushButton *PegtopColorBox1 = nullptr;
    QDoubleSpinBox *MaskEdit1 = nullptr, *MaskEdit2 = nullptr;
    QLabel *Label5 = nullptr;
    QScrollArea *ScrollBox3 = nullptr;
    QWidget *usersBox_ = nullptr;
};

} // namespace wd
