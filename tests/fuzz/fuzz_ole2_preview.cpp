// OLE2 summaries and preview streams, DIBs and metafiles: the first byte picks the reader; any
// bytes give no picture or one within the preview limits.
#include "fuzz_input.h"
#include "gsf_leaks.h"

#include "viewer/main/thumbnails/dib_image.h"
#include "viewer/main/thumbnails/ole2_preview.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = (wd::InitOle2Readers(), true);
    (void)ready;
    wd::fuzz::Input input(data, size);
    const std::string &bytes = input.Part(0);
    QImage image;
    switch (input.options % 4) {
    case 0:
        image = wd::ReadOle2SummaryThumbnailBytes(bytes);
        break;
    case 1:
        image = wd::ReadOle2PreviewStreamBytes(bytes);
        break;
    case 2:
        image = wd::ReadDib(bytes);
        break;
    default:
        image = wd::ReadWmfFirstBitmap(bytes);
    }
    if (!image.isNull() && (image.width() > wd::kMaxPreviewSide || image.height() > wd::kMaxPreviewSide))
        std::abort();
    return 0;
}
