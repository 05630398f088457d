// What both forms of the extension share: the build puts it into each form's extension.js in place
// of the line "// @FOCUSED_WINDOW@", after the form's imports of Gio, GLib, Meta and the shell's
// Main. `global` is GNOME Shell's.
const BUS_NAME = 'org.ostra.Wendrake.Shell';
const OBJECT_PATH = '/org/ostra/Wendrake/Shell';
const INTERFACE = `<node>
  <interface name="org.ostra.Wendrake.FocusedWindow">
    <method name="GetFocus">
      <arg type="a{sv}" direction="out" name="window"/>
    </method>
    <signal name="FocusChanged">
      <arg type="a{sv}" name="window"/>
    </signal>
    <signal name="WindowClosed">
      <arg type="t" name="id"/>
    </signal>
  </interface>
</node>`;

// The X window id of an Xwayland window, from its description ("0x1a00003"); 0 when not told.
function x11Id(window) {
    const text = window.get_description() || '';
    const match = /^0x([0-9a-fA-F]{1,8})$/.exec(text);
    return match ? parseInt(match[1], 16) : 0;
}

function describe(window) {
    if (!window)
        return {};
    const x11 = window.get_client_type() === Meta.WindowClientType.X11;
    const pid = window.get_pid();
    const out = {
        'id': new GLib.Variant('t', window.get_id()),
        'title': new GLib.Variant('s', window.get_title() || ''),
        'pid': new GLib.Variant('u', pid > 0 ? pid : 0),
        'wm-class': new GLib.Variant('s', window.get_wm_class() || ''),
        'x11': new GLib.Variant('b', x11),
    };
    if (x11)
        out['x11-id'] = new GLib.Variant('u', x11Id(window));
    // A dialog names the window it belongs to, whose document its seconds are.
    const parent = window.get_transient_for();
    if (parent && parent !== window)
        out['parent'] = new GLib.Variant('t', parent.get_id());
    return out;
}

class FocusedWindow {
    enable() {
        this._object = Gio.DBusExportedObject.wrapJSObject(INTERFACE, this);
        this._object.export(Gio.DBus.session, OBJECT_PATH);
        this._nameId = Gio.bus_own_name_on_connection(Gio.DBus.session, BUS_NAME,
            Gio.BusNameOwnerFlags.NONE, null, null);
        this._window = null;
        this._windowIds = [];
        // The windows told of so far, each with its handler of 'unmanaged': the timer keeps them
        // as last told until told they closed.
        this._told = new Map();
        this._focusId = global.display.connect('notify::focus-window', () => this._follow());
        this._overviewIds = ['showing', 'hidden'].map(
            signal => Main.overview.connect(signal, () => this._tell()));
        this._follow();
    }

    disable() {
        global.display.disconnect(this._focusId);
        for (const id of this._overviewIds)
            Main.overview.disconnect(id);
        this._overviewIds = [];
        this._forget();
        for (const [window, id] of this._told)
            window.disconnect(id);
        this._told.clear();
        Gio.bus_unown_name(this._nameId);
        this._object.unexport();
        this._object = null;
    }

    GetFocus() {
        return describe(this._front());
    }

    // The focused window; none while the overview is shown, where the keys go to the shell though
    // mutter keeps the focus on the window that had it.
    _front() {
        return Main.overview.visible ? null : this._window;
    }

    _forget() {
        for (const id of this._windowIds)
            this._window.disconnect(id);
        this._windowIds = [];
        this._window = null;
    }

    _follow() {
        this._forget();
        this._window = global.display.focus_window;
        if (this._window) {
            this._windowIds = ['notify::title', 'notify::wm-class'].map(
                signal => this._window.connect(signal, () => this._tell()));
            this._windowIds.push(this._window.connect('unmanaged', () => this._follow()));
            this._keep(this._window);
        }
        this._tell();
    }

    _keep(window) {
        if (this._told.has(window))
            return;
        const id = window.get_id();
        this._told.set(window, window.connect('unmanaged', () => {
            window.disconnect(this._told.get(window));
            this._told.delete(window);
            this._object.emit_signal('WindowClosed', new GLib.Variant('(t)', [id]));
        }));
    }

    _tell() {
        this._object.emit_signal('FocusChanged',
            new GLib.Variant('(a{sv})', [describe(this._front())]));
    }
}
