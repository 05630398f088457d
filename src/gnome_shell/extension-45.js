// Tells the Wendrake timer which window has the focus: the session bus name org.ostra.Wendrake.Shell
// answers GetFocus() and sends FocusChanged on every change of the focused window or of its title
// or WM class. Each is a dictionary: id (t), title (s), pid (u, 0 when unknown), wm-class (s),
// x11 (b) and, for an Xwayland window, x11-id (u); empty when no window has the focus and while
// the overview is shown.
// The module form, for GNOME Shell 45 and later.
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Meta from 'gi://Meta';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

// @FOCUSED_WINDOW@

export default class WendrakeExtension extends Extension {
    enable() {
        this._focus = new FocusedWindow();
        this._focus.enable();
    }

    disable() {
        this._focus.disable();
        this._focus = null;
    }
}
