// The reports and analytics page: active history, timeline, application and weekly-score
// analytics. Shown inside the main window's lower area.
#pragma once

#include <QWidget>

namespace wd {

struct ViewerContext;

class TReportsForm : public QWidget {
    Q_OBJECT
public:
    explicit TReportsForm(ViewerContext &ctx, QWidget *parent = nullptr);

    // Moves the page into panel, borderless and filling it; a second call re-hosts the same page.
    void ShowInPanel(QWidget *panel);
    void HideCharts();
    void HideWebPanel();
    void PageControlChange();

private:
    ViewerContext &ctx_;
};

} // namespace wd
