// Tells the Wendrake timer which window has the focus: the session bus name org.ostra.Wendrake.Shell
// answers GetFocus() and sends FocusChanged on every change of the focused window or of its title
// or WM class. Each is a dictionary: id (t), title (s), pid (u, 0 when unknown), wm-class (s),
// x11 (b) and, for an Xwayland window, x11-id (u); empty when no window has the focus and while
// the overview is shown.
// The script form, for GNOME Shell 43 and 44.
'use strict';

const {Gio, GLib, Meta} = imports.gi;
const Main = imports.ui.main;

// @FOCUSED_WINDOW@

function init() {
    return new FocusedWindow();
}
