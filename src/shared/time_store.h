// A document's time store: reading it into the document cache (ReadProps) and writing a cache
// entry back (WriteProps). The lines are enciphered; after deciphering they read
//   P00=<path>  P01?OrigName=<path>  P02?<user>=<edit>|<elapsed>***  P03?<user><day>=<spans>  P99
// with P = LinePrefix.
#pragma once

#include "shared/common_state.h"
#include "shared/doc_cache.h"
#include "shared/line_cipher.h"
#include "shared/stream_store.h"

#include <string>
#include <vector>

namespace wd {

// Reads the store of the document at path into the cache (through StoreDocEntry). False when the
// document is missing, has no readable store, or the store belongs to another file under
// Log_PurgePrevious. In the timer, today's spans of the current user get a new open span.
bool ReadProps(CommonState &common, StreamStore &store, DocCache &cache, const std::string &path);

// Writes the cache entry at index into its document's store. True when written, and for an
// "Unnamed Document" entry (nothing is written); false for an invalid index or a failed write.
// The timer replaces only the current user's lines and keeps the other users' lines as the store
// holds them at the time of writing; the viewer writes the entry as it holds it.
bool WriteProps(CommonState &common, StreamStore &store, SaltSource &salts, DocCache &cache, int index);

// Two day lines of one user and day collapse into the longer: each day line takes the first line
// of the list (other than itself, else after it) that holds its key (its text up to and including
// the first "=") and is at least as long.
void KeepLongerDayLines(const std::string &prefix, std::vector<std::string> &lines);

} // namespace wd
