/*
 * Extracts preview pictures from OLE2 compound documents through libgsf, either from a path or
 * from bytes in memory. Two sources are tried by separate entry points. One is the thumbnail
 * property of the summary information stream, a clipboard DIB or metafile; the other is the
 * PreviewPNG or Preview stream. Every GObject is held by a GPtr, so it is unreferenced on each
 * return. InitOle2Readers must run before any reader.
 */
#include "viewer/main/thumbnails/ole2_preview.h"

#include "platform/files/file_utils.h"
#include "viewer/main/thumbnails/dib_image.h"
#include "viewer/main/thumbnails/dwg_preview.h"

#include <gsf/gsf-clip-data.h>
#include <gsf/gsf-doc-meta-data.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-meta-names.h>
#include <gsf/gsf-msole-utils.h>
#include <gsf/gsf-utils.h>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace wd {

namespace {

// Deleter for GPtr; a null pointer is skipped.
struct GUnref {
    void operator()(gpointer p) const {
        if (p)
            g_object_unref(p);
    }
};
template <typename T> using GPtr = std::unique_ptr<T, GUnref>;

GPtr<GsfInput> OpenFileInput(const std::string &path) {
    UniqueFd fd = OpenRegularFile(path);
    if (fd.Get() < 0)
        return nullptr;
    // The FILE gets its own duplicate descriptor, since fd closes when this function returns.
    const int own = dup(fd.Get());
    FILE *file = own < 0 ? nullptr : fdopen(own, "rb");
    if (!file) {
        if (own >= 0)
            close(own);
        return nullptr;
    }
    // With keep_open FALSE the input closes the FILE when it is released; if creation fails, the
    // FILE is closed here instead.
    GsfInput *input = gsf_input_stdio_new_FILE(path.c_str(), file, FALSE);
    if (!input)
        std::fclose(file);
    return GPtr<GsfInput>(input);
}

GPtr<GsfInput> MemoryInput(std::string_view bytes) {
    // The input reads the caller's bytes; each public byte reader uses it within a single
    // expression while those bytes live.
    return GPtr<GsfInput>(gsf_input_memory_new(reinterpret_cast<const guint8 *>(bytes.data()),
                                               static_cast<gsf_off_t>(bytes.size()), FALSE));
}

// The stream's bytes, when it is not larger than a picture may be.
bool ReadStream(GsfInput *stream, std::string &out) {
    const gsf_off_t size = gsf_input_size(stream);
    if (size <= 0 || static_cast<uint64_t>(size) > kMaxPreviewBytes)
        return false;
    out.resize(static_cast<size_t>(size));
    // A short read returns null, and the stream counts as failed.
    return gsf_input_read(stream, static_cast<size_t>(size), reinterpret_cast<guint8 *>(out.data())) !=
           nullptr;
}

GPtr<GsfInfile> OpenCompound(GsfInput *input) {
    GError *error = nullptr;
    // The error is only freed; callers check the null doc instead.
    GPtr<GsfInfile> doc(gsf_infile_msole_new(input, &error));
    if (error)
        g_error_free(error);
    return doc;
}

QImage SummaryThumbnail(GsfInput *input) {
    if (!input)
        return {};
    GPtr<GsfInfile> doc = OpenCompound(input);
    if (!doc)
        return {};
    // The summary information property set stream.
    GPtr<GsfInput> summary(gsf_infile_child_by_name(doc.get(), "\005SummaryInformation"));
    if (!summary)
        return {};
    GPtr<GsfDocMetaData> meta(gsf_doc_meta_data_new());
    if (GError *readError = gsf_doc_meta_data_read_from_msole(meta.get(), summary.get())) {
        g_error_free(readError);
        return {};
    }
    GsfDocProp *prop = gsf_doc_meta_data_lookup(meta.get(), GSF_META_NAME_THUMBNAIL);
    const GValue *value = prop ? gsf_doc_prop_get_val(prop) : nullptr;
    // Only a thumbnail held as clip data counts.
    if (!value || !G_VALUE_HOLDS(value, GSF_TYPE_CLIP_DATA))
        return {};
    auto *clip = static_cast<GsfClipData *>(g_value_get_object(value));
    if (!clip || gsf_clip_data_get_format(clip) != GSF_CLIP_FORMAT_WINDOWS_CLIPBOARD)
        return {};
    GError *clipError = nullptr;
    const GsfClipFormatWindows kind = gsf_clip_data_get_windows_clipboard_format(clip, &clipError);
    gsize size = 0;
    // The data is peeked only when the clipboard format was read without error; either error gives
    // a null image.
    gconstpointer data = clipError ? nullptr : gsf_clip_data_peek_real_data(clip, &size, &clipError);
    if (clipError) {
        g_error_free(clipError);
        return {};
    }
    if (!data)
        return {};
    const std::string_view bytes(static_cast<const char *>(data), size);
    // A DIB goes to ReadDib, a metafile to its first bitmap; other clipboard formats give nothing.
    if (kind == GSF_CLIP_FORMAT_WINDOWS_DIB)
        return ReadDib(bytes);
    if (kind == GSF_CLIP_FORMAT_WINDOWS_METAFILE)
        return ReadWmfFirstBitmap(bytes);
    return {};
}

QImage PreviewStream(GsfInput *input) {
    if (!input)
        return {};
    GPtr<GsfInfile> doc = OpenCompound(input);
    if (!doc)
        return {};
    struct Stream {
        const char *name;
        bool png;
    };
    // The PNG stream is tried before the DIB stream; the first that decodes wins.
    for (const Stream s : {Stream{"PreviewPNG", true}, Stream{"Preview", false}}) {
        GPtr<GsfInput> stream(gsf_infile_child_by_name(doc.get(), s.name));
        std::string bytes;
        if (!stream || !ReadStream(stream.get(), bytes))
            continue;
        QImage image = s.png ? DecodeBoundedImage(bytes, "PNG") : ReadDib(bytes);
        if (!image.isNull())
            return image;
    }
    return {};
}

} // namespace

void InitOle2Readers() {
    gsf_init();
}

QImage ReadOle2SummaryThumbnail(const std::string &path) {
    // The temporary input lives until the end of this statement, so the pointer stays valid
    // through SummaryThumbnail.
    return SummaryThumbnail(OpenFileInput(path).get());
}
QImage ReadOle2PreviewStream(const std::string &path) {
    return PreviewStream(OpenFileInput(path).get());
}
QImage ReadOle2SummaryThumbnailBytes(std::string_view bytes) {
    return SummaryThumbnail(MemoryInput(bytes).get());
}
QImage ReadOle2PreviewStreamBytes(std::string_view bytes) {
    return PreviewStream(MemoryInput(bytes).get());
}

} // namespace wd
