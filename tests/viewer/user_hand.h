// A user's hand on the options and reports pages: a tab chosen by a click on its tab, a row of a
// list clicked, and a row's check box clicked where the style draws it.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace wd::test {

// Clicks the tab captioned text; false when there is none.
inline bool ClickTab(QTabWidget *tabs, const QString &text) {
    QTabBar *bar = tabs->tabBar();
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabText(i) == text) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            QApplication::processEvents();
            return tabs->currentIndex() == i;
        }
    return false;
}

// Clicks a check box or radio button on its mark, where a user aims (the middle of a box that a
// layout stretched may be no part of the button).
inline void ClickMark(QAbstractButton *button) {
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = button->text();
    const bool radio = qobject_cast<QRadioButton *>(button) != nullptr;
    const QRect mark = button->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &opt, button);
    QTest::mouseClick(button, Qt::LeftButton, {}, mark.center());
    QApplication::processEvents();
}

// Clicks the row's text (it becomes the selection, or joins it with Ctrl).
inline void ClickListRow(QListWidget *list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QListWidgetItem *item = list->item(row);
    list->scrollToItem(item);
    const QRect r = list->visualItemRect(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, QPoint(r.right() - 4, r.center().y()));
    QApplication::processEvents();
}

// Clicks the row's check box.
inline void ClickListCheck(QListWidget *list, int row) {
    QListWidgetItem *item = list->item(row);
    list->scrollToItem(item);
    QStyleOptionViewItem opt;
    opt.initFrom(list->viewport());
    opt.rect = list->visualItemRect(item);
    opt.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    if (!item->icon().isNull())
        opt.features |= QStyleOptionViewItem::HasDecoration;
    opt.decorationSize = list->iconSize().isValid() ? list->iconSize() : QSize(16, 16);
    opt.text = item->text();
    opt.checkState = item->checkState();
    const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
    QApplication::processEvents();
}

} // namespace wd::test
