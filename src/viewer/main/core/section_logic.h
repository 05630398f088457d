// What the side sections decide from the viewer's context, apart from any window: whether the
// Files section offers the script maker, and the lines the Session section shows.
#pragma once

#include "viewer/main/core/viewer_context.h"

namespace wd {

// The script maker is for AutoCAD drawings: shown when AutoCAD or AutoCAD LT is monitored and
// the user chose to show it.
bool ScriptMakerShown(const ViewerContext &ctx);

// Fills SessionLines once (while empty) from Sessions.dat of the install file's common folder:
// this installation's session records, deciphered and sorted. Lines of another installation and
// damaged lines stay in the file and are not shown. No file: SessionLines stays empty. A file
// that is there but does not read leaves them empty too, and SessionLinesUnreadable says why.
void LoadSessionLines(ViewerContext &ctx);

} // namespace wd
