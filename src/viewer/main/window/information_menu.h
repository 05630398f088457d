// The main window's "Information" menu (help, about, web links, mail to the maker) and its F1 key.
#pragma once

#include <functional>
#include <string>

class QMainWindow;

namespace wd {

struct ViewerContext;

// topicForF1 gives the page for the section on show (empty: F1 does nothing).
void AddInformationMenu(QMainWindow &window, ViewerContext &ctx, std::function<std::string()> topicForF1);

} // namespace wd
