#include "platform/ui/qt_prompter.h"

#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/text/text.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace wd {

namespace {
constexpr int kTitleBarRoom = 120;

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

// A box as wide as its caption needs: a short text would give a box whose title bar cuts the
// caption ("Wendrak...Message.").
void FitCaption(QMessageBox &box) {
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    const int width = CaptionWidth(box);
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

int Run(QMessageBox &box) {
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    FitCaption(box);
    return box.exec();
}
} // namespace

int CaptionWidth(const QWidget &window) {
    QFont title = window.font();
    title.setBold(true);
    return QFontMetrics(title).horizontalAdvance(window.windowTitle()) + kTitleBarRoom;
}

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
    const std::vector<std::string> parts = SplitFields(q.filter, '|');
    QStringList filters;
    std::vector<std::string> patterns;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty())
            continue;
        filters << QString::fromStdString(parts[i]);
        patterns.push_back(parts[i + 1]);
    }
    // A start folder that is not there would be offered as the file name ("Documents" for a user
    // without one): the dialog starts in the home folder instead, with no name.
    const std::string start =
        q.initialFolder.empty() || IsDirectory(q.initialFolder) ? q.initialFolder : HomeFolder();
    QFileDialog dialog(nullptr, QString::fromStdString(q.caption), QString::fromStdString(start));
    dialog.setAcceptMode(q.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(q.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (!q.fileName.empty())
        dialog.selectFile(QString::fromStdString(q.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    std::string path = dialog.selectedFiles().front().toStdString();
    if (ExtractFileExt(ExtractFileName(path)).empty()) {
        const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
        std::string ext = chosen >= 0 ? ExtractFileExt(patterns[static_cast<size_t>(chosen)]) : std::string();
        path += ext.empty() || ext == ".*" ? q.defaultExt : ext;
    }
    return path;
}

std::optional<std::string> QtPrompter::AskChoice(const std::string &caption, const std::string &label,
                                                 const std::vector<std::string> &items) {
    QStringList list;
    for (const std::string &item : items)
        list << QString::fromStdString(item);
    bool ok = false;
    const QString chosen = QInputDialog::getItem(nullptr, QString::fromStdString(caption),
                                                 QString::fromStdString(label), list, 0, false, &ok);
    if (!ok || chosen.isEmpty())
        return std::nullopt;
    return chosen.toStdString();
}

namespace {
// A box of its own that lives until it is closed; the caller's loop goes on meanwhile.
QMessageBox *OpenLater(QWidget *owner, QMessageBox::Icon icon, const std::string &caption,
                       const std::string &text, QMessageBox::StandardButtons buttons) {
    auto *box =
        new QMessageBox(icon, QString::fromStdString(caption), QString::fromStdString(text), buttons, owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box->setWindowModality(Qt::NonModal);
    FitCaption(*box);
    return box;
}

void ShowInFront(QMessageBox *box) {
    box->show();
    box->raise();
    box->activateWindow();
}
} // namespace

void ShowMessageOver(QWidget *owner, const std::string &caption, const std::string &text, MessageIcon icon) {
    ShowInFront(OpenLater(owner, ToQtIcon(icon), caption, text, QMessageBox::Ok));
}

void AskOver(QWidget *owner, const std::string &caption, const std::string &text,
             Prompter::AnswerHandler done) {
    QMessageBox *box =
        OpenLater(owner, QMessageBox::Information, caption, text, QMessageBox::Yes | QMessageBox::No);
    QObject::connect(box, &QMessageBox::finished, box, [box, done](int) {
        // Closed without a button reads as No: the close box then goes on as without a question.
        const bool yes = box->standardButton(box->clickedButton()) == QMessageBox::Yes;
        if (done)
            done(yes ? MessageAnswer::Yes : MessageAnswer::No);
    });
    ShowInFront(box);
}

void QtPrompter::ShowMessageLater(const std::string &caption, const std::string &text, MessageIcon icon) {
    ShowMessageOver(nullptr, caption, text, icon);
}

void QtPrompter::AskLater(const std::string &caption, const std::string &text, AnswerHandler done) {
    AskOver(nullptr, caption, text, std::move(done));
}

bool QtPrompter::AskFont(FontChoice &font) {
    QFont initial(QString::fromStdString(font.family), font.pointSize);
    initial.setBold(font.bold);
    initial.setItalic(font.italic);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial);
    if (!ok)
        return false;
    font = {chosen.family().toStdString(), chosen.pointSize(), chosen.bold(), chosen.italic()};
    return true;
}

} // namespace wd
