// Small building blocks the main window's panes share.
#pragma once

#include <QString>

class QFrame;
class QLabel;
class QWidget;

namespace wd {

// A frameless frame with the object name later work looks it up by.
QFrame *NamedPane(const char *name, QWidget *parent);
// A bold caption label.
QLabel *CaptionLabel(const QString &text, QWidget *parent);

} // namespace wd
