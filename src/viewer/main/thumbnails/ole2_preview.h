// Pictures inside OLE2 compound documents, read through libgsf: the thumbnail of the summary
// information (Inventor documents: a DIB, or a metafile whose first bitmap is taken) and the
// preview streams of SolidWorks documents ("PreviewPNG", then "Preview", a DIB).
#pragma once

#include <QImage>

#include <string>
#include <string_view>

namespace wd {

// libgsf's type system: once, on the main thread, before any worker reads a document.
void InitOle2Readers();

QImage ReadOle2SummaryThumbnail(const std::string &path);
QImage ReadOle2PreviewStream(const std::string &path);
// The same over a document in memory.
QImage ReadOle2SummaryThumbnailBytes(std::string_view bytes);
QImage ReadOle2PreviewStreamBytes(std::string_view bytes);

} // namespace wd
