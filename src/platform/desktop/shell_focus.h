// What our GNOME Shell extension says of the focused window (a dictionary of D-Bus variants),
// read as untrusted input: each field of its own type, titles and class names of bounded length.
#pragma once

#include "platform/desktop/front_source.h"

#include <QVariantMap>

#include <optional>

namespace wd {

// The bus name, object path and interface the extension exports, and its uuid.
inline constexpr const char *kShellFocusService = "org.ostra.Wendrake.Shell";
inline constexpr const char *kShellFocusPath = "/org/ostra/Wendrake/Shell";
inline constexpr const char *kShellFocusInterface = "org.ostra.Wendrake.FocusedWindow";
inline constexpr const char *kShellExtensionUuid = "wendrake@ostra.org";

// Longest title or WM class taken, in UTF-16 units; a longer one is cut there.
inline constexpr int kShellTextLimit = 4096;

struct ShellFocus {
    bool Valid = false;                 // false: a message that is not what the extension sends
    std::optional<SourceWindow> Window; // nothing: no window has the focus
};

// An empty dictionary: no window has the focus. Otherwise "id" (t, not 0) is required; "title"
// and "wm-class" (s), "pid" (u), "x11" (b) and "x11-id" (u) are optional, and one of another type
// makes the whole message invalid. An X11 id beyond X's 29 bits reads as not told. Unknown keys
// are ignored.
ShellFocus ParseShellFocus(const QVariantMap &fields);

} // namespace wd
