// Stand-in for GNOME Shell's Main (resource:///org/gnome/shell/ui/main.js): the overview, which
// is visible from its "showing" signal until its "hidden" one.
import GObject from 'gi://GObject';

const Overview = GObject.registerClass({
    Signals: {'showing': {}, 'hidden': {}},
}, class Overview extends GObject.Object {
    _init() {
        super._init();
        this._visible = false;
    }

    get visible() {
        return this._visible;
    }

    show() {
        this._visible = true;
        this.emit('showing');
    }

    hide() {
        this._visible = false;
        this.emit('hidden');
    }
});

export const overview = new Overview();
