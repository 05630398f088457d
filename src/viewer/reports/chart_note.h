// A line of text in the middle of a chart's plot area that says what the chart has nothing of; a
// chart without data keeps its axes and tells why it is empty instead of drawing a blank frame.
#pragma once

#include <QObject>
#include <QString>

class QChart;
class QGraphicsSimpleTextItem;

namespace wd {

class ChartNote : public QObject {
public:
    explicit ChartNote(QChart *chart);
    // Empty text hides the note.
    void SetText(const QString &text);
    QString Text() const;

private:
    void Place();

    QChart *chart_;
    QGraphicsSimpleTextItem *item_;
};

} // namespace wd
