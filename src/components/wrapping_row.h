// A row of controls that goes on in a further row where its width ends, so a narrow pane never
// asks for the width of the whole row.
#pragma once

#include <QLayout>

#include <vector>

namespace wd {

class WrappingRow final : public QLayout {
public:
    explicit WrappingRow(QWidget *parent = nullptr) : QLayout(parent) {}
    ~WrappingRow() override;
    // The last item stands at the right edge of its row.
    void SetLastAtRight(bool right) { lastAtRight_ = right; }

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Lays the items out in rect, or only measures them without apply; the height they take.
    int Arrange(const QRect &rect, bool apply) const;
    int Spacing() const;

    std::vector<QLayoutItem *> items_;
    bool lastAtRight_ = false;
};

} // namespace wd
