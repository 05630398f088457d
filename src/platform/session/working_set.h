// Memory the process has freed goes back to the system: the heap's free pages, of every thread's
// arena, are released. Called after a document assignment and after a folder's listing.
#pragma once

namespace wd {

void TrimWorkingSet();

} // namespace wd
