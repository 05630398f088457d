// A user's hand on the started window: menu items chosen through their menus with the mouse,
// clicks on tabs, on the rows of item views and on their check boxes, splitter handles dragged.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace wd::test {

// Opens the menu bar's menu titled menu (ampersands left out) with a click and clicks its item.
inline bool ClickMenuItem(QMainWindow &window, const QString &menu, const QString &item) {
    QMenuBar *bar = window.menuBar();
    for (QAction *top : bar->actions()) {
        if (top->text().remove('&') != menu || !top->menu())
            continue;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
        QMenu *popup = top->menu();
        if (!QTest::qWaitFor([popup] { return popup->isVisible(); }, 2000))
            return false;
        for (QAction *a : popup->actions())
            if (a->text().remove('&') == item) {
                QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(a).center());
                QApplication::processEvents();
                return true;
            }
        popup->close();
    }
    return false;
}

// A click near the right end of the row's cell in column 0 as far as it shows (its text, not its
// check box).
inline void ClickRow(QAbstractItemView *view, const QModelIndex &index,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QRect r = view->visualRect(index);
    const int x = std::min(r.right(), view->viewport()->width()) - 4;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, QPoint(x, r.center().y()));
    QApplication::processEvents();
}

// A click on a check box's or radio button's indicator: only the indicator and the text take a
// click, not the rest of a box stretched by its layout.
inline void ClickBox(QAbstractButton *box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QApplication::processEvents();
}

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

// Clicks a list row's check box where the style draws it.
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

// Clicks the check box of an item view's row (a tree's node or a list's file) where the style
// draws it; a tree opens the node's parents first.
inline void ClickItemCheck(QAbstractItemView *view, const QModelIndex &index) {
    ASSERT_TRUE(index.isValid());
    view->scrollTo(index);
    QApplication::processEvents();
    QStyleOptionViewItem opt;
    opt.initFrom(view);
    opt.rect = view->visualRect(index);
    opt.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, view);
    ASSERT_TRUE(view->viewport()->rect().contains(box.center()));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
    QApplication::processEvents();
}

// Drags the splitter's handle (before the widget at index) by distance pixels along the splitter
// with the left button held, as a hand does; the splitter moves it where it can.
inline void DragSplitterHandle(QSplitter *splitter, int index, int distance) {
    QSplitterHandle *handle = splitter->handle(index);
    const QPoint from = handle->rect().center();
    const QPoint by = splitter->orientation() == Qt::Horizontal ? QPoint(distance, 0) : QPoint(0, distance);
    const QPoint start = handle->mapToGlobal(from); // the handle moves under the hand
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step) {
        const QPoint global = start + by * step / 4;
        QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(global), global, Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
    }
    QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(start + by));
    QApplication::processEvents();
}

} // namespace wd::test
