// Stand-in for mutter's Meta in tests of the GNOME Shell extension outside the shell: windows with
// the calls and signals the extension uses, and the display whose focus-window they take.
import GObject from 'gi://GObject';

export const WindowClientType = {WAYLAND: 0, X11: 1};

export const Window = GObject.registerClass({
    Properties: {
        'title': GObject.ParamSpec.string('title', '', '', GObject.ParamFlags.READWRITE, ''),
        'wm-class': GObject.ParamSpec.string('wm-class', '', '', GObject.ParamFlags.READWRITE, ''),
    },
    Signals: {'unmanaged': {}},
}, class Window extends GObject.Object {
    // fields: id, pid, x11 (bool), description, wmClass, title, transientFor (a Window or none)
    _init(fields) {
        super._init({title: fields.title, wm_class: fields.wmClass});
        this._fields = fields;
    }

    get_id() {
        return this._fields.id;
    }

    get_pid() {
        return this._fields.pid;
    }

    get_client_type() {
        return this._fields.x11 ? WindowClientType.X11 : WindowClientType.WAYLAND;
    }

    get_description() {
        return this._fields.description;
    }

    get_transient_for() {
        return this._fields.transientFor ?? null;
    }

    get_title() {
        return this.title;
    }

    get_wm_class() {
        return this.wm_class;
    }
});

export const Display = GObject.registerClass({
    Properties: {
        'focus-window': GObject.ParamSpec.object('focus-window', '', '', GObject.ParamFlags.READWRITE,
            Window),
    },
}, class Display extends GObject.Object {});

export default {WindowClientType, Window, Display};
