/*
 * Shows message boxes with Qt. Each call builds a modal QMessageBox with the mapped icon, keeps it
 * above other windows and blocks in exec until it is answered.
 */
#include "platform/qt_prompter.h"

#include <QMessageBox>


namespace wd {

namespace {
QMessageBox::Icon ToQtIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    // None, and any value not listed above, shows no icon.
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

int Run(QMessageBox &box) {
    // The flag is set before exec so that the box opens topmost.
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return box.exec();
}
} // namespace

void QtPrompter::ShowMessage(const std::string &caption, const std::string &text, MessageIcon icon) {
    QMessageBox box(ToQtIcon(icon), QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok);
    Run(box);
}

MessageAnswer QtPrompter::Ask(const std::string &caption, const std::string &text) {
    QMessageBox box(QMessageBox::Question, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No);
    // Any result other than Yes gives No.
    return Run(box) == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

} // namespace wd
