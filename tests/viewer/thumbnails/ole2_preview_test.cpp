// OLE2 pictures: summary thumbnails and preview streams of documents written with libgsf.
#include "viewer/main/thumbnails/ole2_preview.h"
#include "viewer/main/thumbnails/thumbnail_extract.h"

#include "support/test_support.h"
#include "viewer/picture_bytes.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace wd {
namespace {

using test::Put32;
// Both colours are green, so every pixel of the picture is green wherever it is checked.
std::string GreenDib(int w, int h) {
    return test::Dib(w, h, qRgb(0, 255, 0), qRgb(0, 255, 0));
}

struct Stream {
    std::string name, bytes;
};
// Writes an OLE2 compound file holding the given streams at its root; if the file cannot be
// opened, the ASSERT returns early and nothing is written.
void WriteOle2(const std::string &path, const std::vector<Stream> &streams) {
    GError *err = nullptr;
    GsfOutput *out = gsf_output_stdio_new(path.c_str(), &err);
    ASSERT_TRUE(out);
    GsfOutfile *doc = gsf_outfile_msole_new(out);
    // The MSOLE outfile keeps its own reference to the stdio sink, so dropping this one does not
    // close the file.
    g_object_unref(out);
    for (const Stream &s : streams) {
        GsfOutput *child = gsf_outfile_new_child(doc, s.name.c_str(), FALSE);
        gsf_output_write(child, s.bytes.size(), reinterpret_cast<const guint8 *>(s.bytes.data()));
        gsf_output_close(child);
        g_object_unref(child);
    }
    // Each child was closed before this point; closing the document writes the file out.
    gsf_output_close(GSF_OUTPUT(doc));
    g_object_unref(doc);
}

// A summary information stream (libgsf writes no clipboard properties) with a code page and the
// thumbnail property: clipboard data of the Windows format given in its first four bytes.
Stream Summary(const std::string &clip) {
    std::string b = std::string("\xFE\xFF\x00\x00", 4);
    Put32(b, 0);
    b += std::string(16, '\0');
    Put32(b, 1);
    b += std::string("\xE0\x85\x9F\xF2\xF9\x4F\x68\x10\xAB\x91\x08\x00\x2B\x27\xB3\xD9", 16);
    // The property set starts at byte 48, right after the 4 + 4 + 16 + 4 + 16 + 4 header bytes
    // written above.
    Put32(b, 48);
    std::string thumb = std::string("\x47\x00\x00\x00", 4);
    // The length counts the four 0xFFFFFFFF bytes plus the clipboard data.
    Put32(thumb, static_cast<uint32_t>(4 + clip.size()));
    Put32(thumb, 0xFFFFFFFF);
    thumb += clip;
    // Pads the property to a multiple of four; for example, 4 + 4 + 4 + 13 = 25 bytes become 28.
    thumb.resize((thumb.size() + 3) / 4 * 4, '\0');
    const std::string codePage("\x02\x00\x00\x00\xE4\x04\x00\x00", 8);
    std::string set;
    // Set header: its size, a count of two properties, then (id, offset) pairs. Offsets count from
    // the set's start, so the code page sits at 24, after the 8-byte header and the two 8-byte
    // pairs, and property 17 follows the code page.
    Put32(set, static_cast<uint32_t>(8 + 16 + codePage.size() + thumb.size()));
    Put32(set, 2);
    Put32(set, 1);
    Put32(set, 24);
    Put32(set, 17);
    Put32(set, static_cast<uint32_t>(24 + codePage.size()));
    return {"\005SummaryInformation", b + set + codePage + thumb};
}

std::string Png(int w, int h) {
    return test::Png(w, h, qRgb(255, 0, 0));
}

std::string ClipDib(const std::string &dib) {
    std::string b;
    Put32(b, 8); // CF_DIB
    return b + dib;
}

TEST(Ole2Preview, SummaryThumbnailsAndPreviewStreams) {
    InitOle2Readers();
    test::TempDir dir;
    // Only part.ipt carries a valid thumbnail. bad.ipt claims CF_DIB, but its 60 filler bytes are
    // no DIB.
    WriteOle2(dir.File("part.ipt"), {{"RSeDb", "data"}, Summary(ClipDib(GreenDib(30, 10)))});
    WriteOle2(dir.File("none.ipt"), {{"RSeDb", "data"}});
    WriteOle2(dir.File("bad.ipt"), {{"RSeDb", "data"}, Summary(ClipDib(std::string(60, '\x07')))});
    WriteOle2(dir.File("both.SLDPRT"), {{"Preview", GreenDib(8, 8)}, {"PreviewPNG", Png(9, 3)}});
    WriteOle2(dir.File("dib.sldasm"), {{"Preview", GreenDib(8, 4)}});
    WriteOle2(dir.File("empty.slddrw"), {{"Other", "x"}});
    std::ofstream(dir.File("flat.sldprt"), std::ios::binary) << std::string(600, 'x');

    EXPECT_EQ(ReadOle2SummaryThumbnail(dir.File("part.ipt")).size(), QSize(30, 10));
    EXPECT_EQ(ReadOle2SummaryThumbnail(dir.File("part.ipt")).pixel(0, 0), qRgb(0, 255, 0));
    struct Case {
        const char *file;
        bool summary; // Inventor's summary thumbnail, else SolidWorks' streams
        QSize own;    // the picture ExtractCadThumbnail draws, (0, 0) for none
    };
    const Case cases[] = {
        {"none.ipt", true, {0, 0}},    {"bad.ipt", true, {0, 0}},       {"both.SLDPRT", false, {9, 3}},
        {"dib.sldasm", false, {8, 4}}, {"empty.slddrw", false, {0, 0}}, {"flat.sldprt", false, {0, 0}},
    };
    for (const Case &c : cases) {
        const std::string path = dir.File(c.file);
        // both.SLDPRT expects the 9 x 3 PNG, not the 8 x 8 DIB, so the PNG stream is taken when
        // both exist.
        const QImage direct = c.summary ? ReadOle2SummaryThumbnail(path) : ReadOle2PreviewStream(path);
        EXPECT_EQ(direct.size(), c.own) << c.file;
        // Extraction into a 50 box is null exactly when the direct reader found nothing.
        EXPECT_EQ(ExtractCadThumbnail(path, 50, false).isNull(), c.own.isEmpty()) << c.file;
    }
    const QImage part = ExtractCadThumbnail(dir.File("part.ipt"), 60, false);
    // The 30 x 10 picture fits the 60 box as 60 x 20 from y = 20, so (30, 30) lies inside it and
    // (30, 5) in the white border above.
    EXPECT_EQ(part.pixel(30, 30), qRgb(0, 255, 0));
    EXPECT_EQ(part.pixel(30, 5), qRgb(255, 255, 255));
    // The byte readers refuse input that is no OLE2 file, empty bytes included.
    EXPECT_TRUE(ReadOle2SummaryThumbnailBytes("not an ole2 file").isNull());
    EXPECT_TRUE(ReadOle2PreviewStreamBytes("").isNull());
}

} // namespace
} // namespace wd
