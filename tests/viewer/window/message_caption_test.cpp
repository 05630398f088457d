// The viewer's message boxes hold their caption: a short text must not give a box whose title bar
// cuts "Wendrake Viewer Message.".
#include "platform/ui/qt_prompter.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace wd {
namespace {

TEST(MessageCaption, AShortMessageStillHoldsItsCaption) {
    QtPrompter prompter;
    int width = 0, need = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                QFont title = box->font();
                title.setBold(true);
                need = QFontMetrics(title).horizontalAdvance(box->windowTitle()) + 100;
                width = box->width();
                box->accept();
            }
    });
    poll.start(10);
    prompter.ShowMessage("Wendrake Viewer Message.", "No Session data in calendar range.", MessageIcon::None);
    poll.stop();
    ASSERT_GT(need, 0);
    EXPECT_GE(width, need);
}

} // namespace
} // namespace wd
