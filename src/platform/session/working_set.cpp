/*
 * Releases free heap memory to the system through glibc's malloc_trim.
 */
#include "platform/session/working_set.h"

#include <malloc.h>

namespace wd {

void TrimWorkingSet() {
    malloc_trim(0);
}

} // namespace wd
