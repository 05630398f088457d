// Runs one form of the GNOME Shell extension outside the shell, with stand-ins for the shell and
// mutter, on the session bus of the environment (gjs -m):
//   run_extension.js <form folder> <work folder>
// A copy of the form's extension.js in the work folder takes its imports of the shell and of Meta
// from the stand-ins. Prints "ready" once enabled, then reads commands on standard input and
// prints "ok" after each:
//   focus x11|wayland ID PID DESCRIPTION WM-CLASS TITLE...   a new window takes the focus
//   title TEXT        the focused window's title changes
//   class TEXT        the focused window's WM class changes
//   none              no window has the focus
//   overview on|off   the overview shows or hides (the focused window stays mutter's focus)
//   close             the focused window goes (unmanaged, then no focus)
//   gone ID           the window of that id, not focused, goes (unmanaged)
//   disable | enable  the shell turns the extension off or on
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import System from 'system';
import * as Main from './main.js';
import * as Meta from './meta.js';

const [formFolder, workFolder] = ARGV;
const here = GLib.path_get_dirname(System.programPath);
const read = path => new TextDecoder().decode(GLib.file_get_contents(path)[1]);
const write = (path, text) => GLib.file_set_contents(path, text);

globalThis.global = {display: new Meta.Display()};
globalThis.wendrakeTestMeta = Meta;
globalThis.wendrakeTestMain = Main;

// The form's code with the shell's and mutter's modules replaced by the stand-ins; a line that is
// not there fails the run, so a form that imports them otherwise is seen.
function replaced(text, from, to) {
    if (!text.includes(from))
        throw new Error(`the extension has no ${from}`);
    return text.replace(from, to);
}

async function load() {
    const metadata = JSON.parse(read(`${formFolder}/metadata.json`));
    let text = read(`${formFolder}/extension.js`);
    if (text.includes('imports.gi;')) {
        text = replaced(text, 'const {Gio, GLib, Meta} = imports.gi;',
            'const {Gio, GLib} = imports.gi;\nconst Meta = globalThis.wendrakeTestMeta;');
        text = replaced(text, 'const Main = imports.ui.main;', 'const Main = globalThis.wendrakeTestMain;');
        write(`${workFolder}/extension.js`, text);
        imports.searchPath.unshift(workFolder);
        return imports.extension.init(metadata);
    }
    text = replaced(text, "'gi://Meta'", `'file://${here}/meta.js'`);
    text = replaced(text, "'resource:///org/gnome/shell/ui/main.js'", `'file://${here}/main.js'`);
    text = replaced(text, "'resource:///org/gnome/shell/extensions/extension.js'",
        `'file://${here}/extension.js'`);
    write(`${workFolder}/extension.mjs`, text);
    const module = await import(`file://${workFolder}/extension.mjs`);
    return new module.default(metadata);
}

// Each window made, by its id.
const windows = new Map();

function run(extension, words) {
    const display = global.display;
    switch (words[0]) {
    case 'focus':
        display.focus_window = new Meta.Window({
            x11: words[1] === 'x11',
            id: Number(words[2]),
            pid: Number(words[3]),
            description: words[4],
            wmClass: words[5],
            title: words.slice(6).join(' '),
        });
        break;
    case 'dialog': // a Wayland dialog of the window in front: dialog id pid class title
        display.focus_window = new Meta.Window({
            x11: false,
            id: Number(words[1]),
            pid: Number(words[2]),
            description: `W${words[1]}`,
            wmClass: words[3],
            title: words.slice(4).join(' '),
            transientFor: display.focus_window,
        });
        break;
    case 'gone':
        windows.get(Number(words[1])).emit('unmanaged');
        break;
    case 'title':
        display.focus_window.title = words.slice(1).join(' ');
        break;
    case 'class':
        display.focus_window.wm_class = words.slice(1).join(' ');
        break;
    case 'none':
        display.focus_window = null;
        break;
    case 'overview':
        if (words[1] === 'on')
            Main.overview.show();
        else
            Main.overview.hide();
        break;
    case 'close': {
        const window = display.focus_window;
        window.emit('unmanaged');
        display.focus_window = null;
        break;
    }
    case 'disable':
        extension.disable();
        break;
    case 'enable':
        extension.enable();
        break;
    default:
        throw new Error(`unknown command ${words[0]}`);
    }
    if (display.focus_window)
        windows.set(display.focus_window.get_id(), display.focus_window);
}

const loop = new GLib.MainLoop(null, false);
const input = new Gio.DataInputStream({base_stream: new Gio.UnixInputStream({fd: 0})});
function next(extension) {
    input.read_line_async(GLib.PRIORITY_DEFAULT, null, (stream, result) => {
        const [line] = stream.read_line_finish_utf8(result);
        if (line === null) {
            loop.quit();
            return;
        }
        try {
            run(extension, line.split(' '));
            print('ok');
        } catch (e) {
            print(`error ${e.message}`);
        }
        next(extension);
    });
}

load().then(extension => {
    extension.enable();
    print('ready');
    next(extension);
}).catch(e => {
    print(`error ${e.message}`);
    loop.quit();
});
loop.run();
