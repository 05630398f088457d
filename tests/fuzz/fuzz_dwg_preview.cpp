// Drawing previews: any bytes give no picture or one within the preview limits.
#include "fuzz_input.h"

#include "viewer/main/thumbnails/dib_image.h"
#include "viewer/main/thumbnails/dwg_preview.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    wd::fuzz::Input input(data, size);
    const QImage image = wd::ReadDwgPreviewBytes(input.Part(0));
    if (!image.isNull() && (image.width() > wd::kMaxPreviewSide || image.height() > wd::kMaxPreviewSide))
        std::abort();
    return 0;
}
