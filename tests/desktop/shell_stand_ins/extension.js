// Stand-in for GNOME Shell's extension base class (resource:///org/gnome/shell/extensions/extension.js).
export class Extension {
    constructor(metadata) {
        this.metadata = metadata;
    }
}
