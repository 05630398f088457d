/*
 * Keeps a grey text item centred on a chart's plot area. SetText changes the text and visibility
 * and centres the note again; the plotAreaChanged connection does the same after every relayout.
 * Both the object and the item have the chart as their parent.
 */
#include "viewer/reports/chart_note.h"

#include <QChart>
#include <QGraphicsSimpleTextItem>

namespace wd {

ChartNote::ChartNote(QChart *chart)
    : QObject(chart), chart_(chart), item_(new QGraphicsSimpleTextItem(chart)) {
    item_->setBrush(Qt::darkGray);
    item_->setZValue(10);
    item_->hide();
    connect(chart, &QChart::plotAreaChanged, this, [this] { Place(); });
}

void ChartNote::SetText(const QString &text) {
    item_->setText(text);
    item_->setVisible(!text.isEmpty());
    Place();
}

QString ChartNote::Text() const {
    return item_->isVisible() ? item_->text() : QString();
}

void ChartNote::Place() {
    const QRectF area = chart_->plotArea();
    const QRectF box = item_->boundingRect();
    item_->setPos(area.center().x() - box.width() / 2, area.center().y() - box.height() / 2);
}

} // namespace wd
