/*
 * Writes one named stream into an in-memory OLE2 compound file, and reads one stream back out of
 * such bytes, both through libgsf. GPtr ties each GObject to a scope, so every early return drops
 * the references taken so far. InitGsf must run before any other libgsf call, and each public
 * function calls it first. MakeOle2File builds a chain of memory sink, compound file and child
 * stream, closes it from the inside out, and copies the sink's buffer. ReadOle2Stream reads the
 * caller's bytes in place and matches the root's entries against the wanted names in the order the
 * caller gives them.
 */
#include "components/ole2_container.h"

#include "platform/text/text.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <memory>

namespace wd {

namespace {
// Deleter for std::unique_ptr, so that a libgsf object's reference is released when its GPtr
// leaves scope.
struct GObjectUnref {
    void operator()(void *p) const {
        if (p)
            g_object_unref(p);
    }
};
template <class T> using GPtr = std::unique_ptr<T, GObjectUnref>;

// The function-local static's initialiser runs gsf_init once, however many times and from however
// many threads this is called.
void InitGsf() {
    static const bool done = [] {
        gsf_init();
        return true;
    }();
    (void)done;
}
} // namespace

std::optional<std::string> MakeOle2File(const std::string &streamName, std::string_view streamBytes) {
    InitGsf();
    GPtr<GsfOutput> sink(gsf_output_memory_new());
    if (!sink)
        return std::nullopt;
    {
        // The inner block releases the compound file and the child stream before the sink is
        // checked and read.
        GPtr<GsfOutfile> ole(gsf_outfile_msole_new(sink.get()));
        if (!ole)
            return std::nullopt;
        // FALSE asks for a plain stream, not a storage that could hold children.
        GPtr<GsfOutput> stream(gsf_outfile_new_child(ole.get(), streamName.c_str(), FALSE));
        if (!stream)
            return std::nullopt;
        const bool wrote = gsf_output_write(stream.get(), streamBytes.size(),
                                            reinterpret_cast<const guint8 *>(streamBytes.data()));
        // Both closes run even when the write failed, so the handles are closed before the early
        // return. The child is closed before the compound file that holds it.
        const bool closedStream = gsf_output_close(stream.get());
        const bool closedOle = gsf_output_close(GSF_OUTPUT(ole.get()));
        if (!wrote || !closedStream || !closedOle)
            return std::nullopt;
    }
    // Closing the compound file closes its sink too.
    if (!gsf_output_is_closed(sink.get()) && !gsf_output_close(sink.get()))
        return std::nullopt;
    // The buffer belongs to the sink. It is copied into the returned string before sink releases
    // it at the end of the function.
    const guint8 *bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
    const gsf_off_t size = gsf_output_size(sink.get());
    // An empty result counts as a failure.
    if (!bytes || size <= 0)
        return std::nullopt;
    return std::string(reinterpret_cast<const char *>(bytes), static_cast<size_t>(size));
}

std::optional<Ole2Stream> ReadOle2Stream(std::string_view fileBytes, const std::vector<std::string> &names,
                                         size_t maxBytes) {
    InitGsf();
    // 512 bytes is the size of a compound file's header, so shorter input is refused before libgsf
    // sees it.
    if (fileBytes.size() < 512)
        return std::nullopt;
    // FALSE means libgsf neither copies nor frees the buffer: it reads fileBytes in place, which
    // stays alive for the whole call.
    GPtr<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8 *>(fileBytes.data()),
                                              static_cast<gsf_off_t>(fileBytes.size()), FALSE));
    if (!input)
        return std::nullopt;
    // The error's detail is thrown away; only whether ole came back decides the result.
    GError *error = nullptr;
    GPtr<GsfInfile> ole(gsf_infile_msole_new(input.get(), &error));
    if (error)
        g_error_free(error);
    if (!ole)
        return std::nullopt;
    const int count = gsf_infile_num_children(ole.get());
    // Names are the outer loop, so an earlier name wins wherever it sits in the directory. For
    // example, with names {"Workbook", "Book"} and both present, Workbook is returned.
    for (const std::string &wanted : names)
        for (int i = 0; i < count; ++i) {
            const char *name = gsf_infile_name_by_index(ole.get(), i);
            if (!name || !SameText(name, wanted))
                continue;
            // Storages that have entries are skipped, so a match must be a leaf stream.
            GPtr<GsfInput> stream(gsf_infile_child_by_index(ole.get(), i));
            if (!stream ||
                (GSF_IS_INFILE(stream.get()) && gsf_infile_num_children(GSF_INFILE(stream.get())) > 0))
                continue;
            const gsf_off_t size = gsf_input_size(stream.get());
            // An oversized or unknown-sized match ends the search with nullopt; later names are
            // not tried.
            if (size < 0 || static_cast<size_t>(size) > maxBytes)
                return std::nullopt;
            // name takes the file's spelling, which may differ in case from wanted.
            Ole2Stream out{name, std::string(static_cast<size_t>(size), '\0')};
            // A zero-length stream returns empty bytes without a read.
            if (size > 0 && !gsf_input_read(stream.get(), static_cast<size_t>(size),
                                            reinterpret_cast<guint8 *>(out.bytes.data())))
                return std::nullopt;
            return out;
        }
    return std::nullopt;
}

} // namespace wd
