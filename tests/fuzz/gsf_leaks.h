// For the targets that open OLE2 containers through libgsf. Opening a container whose directory
// is damaged, libgsf loses a few of its directory entries (an allocation inside
// gsf_infile_msole_new that it never frees; our own objects are released by GPtr). That leak is
// the library's alone, so only allocations made while it opens a container are excused. Full
// stacks are unwound for every allocation, because glib's frames stop the fast unwinder before
// it reaches libgsf.
#pragma once

extern "C" const char *__lsan_default_suppressions() {
    return "leak:gsf_infile_msole_new\n";
}

extern "C" const char *__asan_default_options() {
    return "fast_unwind_on_malloc=0";
}
