#include "platform/ui/qt_prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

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
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

int Run(QMessageBox &box) {
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return box.exec();
}
} // namespace

void QtPrompter::ShowMessage(const std::string &caption, const std::string &text, MessageIcon icon) {
    QMessageBox box(ToQtIcon(icon), QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok);
    Run(box);
}

MessageAnswer QtPrompter::Ask(const std::string &caption, const std::string &text) {
    QMessageBox box(QMessageBox::Question, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No);
    return Run(box) == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

CustomReply QtPrompter::AskCustom(const CustomQuestion &q, const HelpOpener &openHelp) {
    QMessageBox box(ToQtIcon(q.icon), QString::fromStdString(q.caption), QString::fromStdString(q.text),
                    q.okOnly ? QMessageBox::Ok : (QMessageBox::Yes | QMessageBox::No));
    QApplication::beep();
    if (!q.helpTopic.empty()) {
        auto *help = new QPushButton(QObject::tr("Help"), &box);
        help->setMinimumWidth(static_cast<int>(60 * screenScale));
        box.addButton(help, QMessageBox::HelpRole);
        // The box closes on any of its buttons; Help must open the topic and leave it open.
        help->disconnect();
        const std::string topic = q.helpTopic;
        QObject::connect(help, &QPushButton::clicked, [openHelp, topic] {
            if (openHelp)
                openHelp(topic);
        });
    }
    QCheckBox *check = nullptr;
    if (!q.checkBoxText.empty()) {
        check = new QCheckBox(QString::fromStdString(q.checkBoxText), &box);
        box.setCheckBox(check);
    }
    Run(box);
    CustomReply reply;
    const QMessageBox::StandardButton b = box.standardButton(box.clickedButton());
    if (b == QMessageBox::Yes)
        reply.answer = MessageAnswer::Yes;
    else if (b == QMessageBox::Ok)
        reply.answer = MessageAnswer::Ok;
    else if (b == QMessageBox::No)
        reply.answer = MessageAnswer::No;
    reply.checked = check && check->isChecked();
    return reply;
}

std::optional<std::string> QtPrompter::AskFileName(const FileQuestion &q) {
    const QString caption = QString::fromStdString(q.caption);
    const QString folder = QString::fromStdString(q.initialFolder);
    const QString filters = QString::fromStdString(DialogNameFilters(q.filter));
    const QString chosen = q.kind == FileDialogKind::Save
                               ? QFileDialog::getSaveFileName(nullptr, caption, folder, filters)
                               : QFileDialog::getOpenFileName(nullptr, caption, folder, filters);
    if (chosen.isEmpty())
        return std::nullopt;
    return WithDefaultExt(chosen.toStdString(), q.defaultExt);
}

} // namespace wd
