// The pictures of documents for the thumbnail list, the preview and the chart thumbnail. Each
// source is our own reader of what the file or the desktop already holds; nothing here touches a
// widget or the document cache, so workers call ExtractCadThumbnail freely (re-entrant: no
// shared buffers, no temporary files).
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <string>

namespace wd {

// The rectangle of size scaled into box keeping its proportions, centred; empty for an empty size.
QRect FitRectKeepAspect(QSize size, QSize box);
// A white 24-bit picture of that size (the chart's work picture).
QImage ReCreateTestBitmap(int width, int height);

// The picture drawn into a tw x tw white square, fitted; a null image for a null picture.
QImage FitIntoSquare(const QImage &picture, int tw);

// The document's picture drawn into a tw x tw white square, or a null image when no source has
// one. useCache chooses the source: true asks only the thumbnail cache (thumbnail_cache.h, in
// place of the shell's cached extractor), false only the file's own picture: drawings (.dwg .dwt .bak) their
// preview, Inventor documents their summary thumbnail, SolidWorks documents their preview streams, anything
// else the file read as a picture. InitOle2Readers must have run. The preview asks the cache first, then the
// file; the chart thumbnail the other way round.
QImage ExtractCadThumbnail(const std::string &path, int tw, bool useCache);

} // namespace wd
