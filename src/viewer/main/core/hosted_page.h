// The options and reports pages live inside the main window's lower area, not as windows.
#pragma once

class QWidget;

namespace wd {

// Moves page into panel's layout (once) and shows it; a second call re-hosts the same page.
void ShowPageInPanel(QWidget &page, QWidget *panel);

} // namespace wd
