// Common frame of the weekly line charts: title, footer lines under the plot, week labels along
// the bottom axis, one value axis, legend on top and lines without point markers.
#pragma once

#include <QChartView>
#include <QLineSeries>
#include <QStringList>

class QCategoryAxis;
namespace wd {
class ChartNote;
}
class QGraphicsSimpleTextItem;
class QValueAxis;

namespace wd {

class AnalyticsChartView : public QChartView {
    Q_OBJECT
public:
    explicit AnalyticsChartView(QWidget *parent = nullptr);

    QString TitleText() const;
    QStringList FooterLines() const { return footer_; }
    QLineSeries *Line(int i) const { return lines_.at(i); }
    int LineCount() const { return lines_.size(); }
    QValueAxis *ValueAxis() const { return valueAxis_; }
    // What the plot area says when there is nothing to draw; empty while there are points.
    QString EmptyNote() const;
    // Said in place of the empty note while the lines' file does not read (empty: it reads).
    void SetUnreadNote(const QString &note) { unreadNote_ = note; }

protected:
    QLineSeries *AddLine(const QString &name, const QColor &color, int width);
    // Title and footer; "\r" breaks a line.
    void SetTexts(const QString &title, const QStringList &footer);
    // Clears every line and sets the week labels at their x positions; without weeks the axes stay
    // and the plot area shows emptyNote.
    void ResetWeeks(const QVector<QPair<int, QString>> &labels, const QString &emptyNote);
    // A line of a single point shows it as a marker (a line needs two points to be seen).
    void MarkLonePoints();
    // Fits the value axis to the lines, at least 0 to minimumTop.
    void FitValues(double minimumTop);
    void resizeEvent(QResizeEvent *event) override;

private:
    void PlaceFooter();

    QList<QLineSeries *> lines_;
    QCategoryAxis *weekAxis_;
    QValueAxis *valueAxis_;
    QGraphicsSimpleTextItem *footerItem_;
    QStringList footer_;
    ChartNote *note_;
    QString unreadNote_;
};

} // namespace wd
