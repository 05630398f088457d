// Printing and saving a chart drawn in memory: where it lands on a page, and its picture file.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

namespace wd {

// The chart on a page keeps its shape: the page's width and width x height / width of the chart
// (truncated), shrunk to the page's height when taller. Anchored at the page's top-left corner;
// empty for an empty chart or page.
QRect ChartPrintRect(QSize chart, QRect page);

// A name ending in ".jpg" (any case) gets a baseline JPEG of quality 90, any other name a BMP,
// under exactly that name. The file is replaced whole or not at all; false with *error set
// (when given) when the picture could not be encoded or written.
bool SaveChartPicture(const QImage &image, const QString &fileName, QString *error);

} // namespace wd
