#include "platform/x11_desktop.h"

#include "platform/text.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/scrnsaver.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <unistd.h>
#include <vector>

namespace wd {

namespace {

// Xlib's error handlers are process-wide. Ours ignore errors on our own connections (a window
// that has just vanished gives BadWindow; a lost server is handled per connection) and hand
// every other error to the handler they replaced.
using XErrorHandlerFn = int (*)(Display *, XErrorEvent *);
using XIOErrorHandlerFn = int (*)(Display *);
XErrorHandlerFn previousHandler = nullptr;
XIOErrorHandlerFn previousIOHandler = nullptr;
std::mutex handlerMutex;
struct OwnDisplay {
    Display *dpy;
    bool *broken; // set when the connection is lost
};
std::vector<OwnDisplay> ownDisplays; // guarded by handlerMutex

OwnDisplay *FindOwn(Display *dpy) {
    for (OwnDisplay &d : ownDisplays)
        if (d.dpy == dpy)
            return &d;
    return nullptr;
}

bool IsOwnDisplay(Display *dpy) {
    std::lock_guard lock(handlerMutex);
    return FindOwn(dpy) != nullptr;
}

int IgnoreOwnErrors(Display *dpy, XErrorEvent *ev) {
    if (IsOwnDisplay(dpy))
        return 0;
    return previousHandler ? previousHandler(dpy, ev) : 0;
}

int KeepOwnConnectionLoss(Display *dpy) {
    {
        std::lock_guard lock(handlerMutex);
        if (OwnDisplay *own = FindOwn(dpy)) {
            *own->broken = true;
            return 0;
        }
    }
    return previousIOHandler ? previousIOHandler(dpy) : 0;
}

void RegisterDisplay(Display *dpy, bool *broken) {
    std::lock_guard lock(handlerMutex);
    if (ownDisplays.empty()) {
        if (XErrorHandlerFn old = XSetErrorHandler(IgnoreOwnErrors); old != IgnoreOwnErrors)
            previousHandler = old;
        if (XIOErrorHandlerFn old = XSetIOErrorHandler(KeepOwnConnectionLoss); old != KeepOwnConnectionLoss)
            previousIOHandler = old;
    }
    ownDisplays.push_back({dpy, broken});
}

void UnregisterDisplay(Display *dpy) {
    std::lock_guard lock(handlerMutex);
    std::erase_if(ownDisplays, [dpy](const OwnDisplay &d) { return d.dpy == dpy; });
}

std::string Latin1ToUtf8(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The host part before the first dot, to compare "vm" with "vm.example".
std::string_view ShortHost(std::string_view h) {
    return h.substr(0, h.find('.'));
}

} // namespace

struct X11Desktop::Impl {
    Display *dpy = nullptr;
    bool broken = false; // the connection to the X server was lost
    Window root = 0;
    bool hasScreenSaver = false;
    std::string hostName;
    Atom netActiveWindow, netClientList, netWmName, utf8String, netWmPid, netWmWindowType, netWmState,
        skipTaskbar, wmState;
    Atom typeDesktop, typeDock, typeNormal, typeDialog;

    bool Live() const { return dpy && !broken; }
    Atom Intern(const char *name) { return XInternAtom(dpy, name, False); }

    // A property of the given type and format: its bytes (format 8) or its items (format 32, which
    // Xlib hands out as longs); nullopt when missing, of another type, or the window is gone.
    template <typename T>
    std::optional<std::vector<T>> Property(Window w, Atom prop, Atom type, int wantFormat) {
        if (!Live() || w == 0)
            return std::nullopt;
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(dpy, w, prop, 0, 65536, False, type, &actualType, &format, &count, &after,
                               &data) != Success)
            return std::nullopt;
        std::optional<std::vector<T>> out;
        if (data && format == wantFormat && actualType == type) {
            auto *items = reinterpret_cast<T *>(data);
            out.emplace(items, items + count);
        }
        if (data)
            XFree(data);
        return out;
    }

    std::vector<unsigned long> Longs(Window w, Atom prop, Atom type) {
        return Property<unsigned long>(w, prop, type, 32).value_or(std::vector<unsigned long>{});
    }

    std::optional<std::string> Bytes(Window w, Atom prop, Atom type) {
        auto bytes = Property<char>(w, prop, type, 8);
        if (!bytes)
            return std::nullopt;
        return std::string(bytes->begin(), bytes->end());
    }

    bool HasWmState(Window w) { return !Longs(w, wmState, wmState).empty(); }

    // Parent from the window tree; 0 when unknown or for the root.
    Window TreeParent(Window w) {
        Window rootRet = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(dpy, w, &rootRet, &parent, &children, &n))
            return 0;
        if (children)
            XFree(children);
        return parent;
    }

    // The managed client window containing w (the window itself, or the ancestor the window
    // manager marked with WM_STATE); else the ancestor just below the root.
    Window ClientOf(Window w) {
        Window below = w;
        for (int depth = 0; w != 0 && w != root && depth < 64; ++depth) {
            if (HasWmState(w))
                return w;
            below = w;
            w = TreeParent(w);
        }
        return below;
    }

    std::string Text(Window w) {
        if (auto name = Bytes(w, netWmName, utf8String))
            return *name;
        XTextProperty prop{};
        if (!XGetWMName(dpy, w, &prop) || !prop.value)
            return {};
        std::string out;
        std::string_view raw(reinterpret_cast<char *>(prop.value), prop.nitems);
        if (prop.format != 8) {
            // not text
        } else if (prop.encoding == XA_STRING) {
            out = Latin1ToUtf8(raw);
        } else if (prop.encoding == utf8String) {
            out = raw;
        } else {
            char **list = nullptr;
            int n = 0;
            if (Xutf8TextPropertyToTextList(dpy, &prop, &list, &n) == Success && list) {
                for (int i = 0; i < n; ++i)
                    out += list[i];
                XFreeStringList(list);
            }
        }
        XFree(prop.value);
        return out;
    }
};

X11Desktop::X11Desktop(const std::string &displayName) : d_(std::make_unique<Impl>()) {
    d_->dpy = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!d_->dpy)
        return;
    RegisterDisplay(d_->dpy, &d_->broken);
    // Losing the server (the session ends) must not end the process before it has saved: Xlib
    // exits after a lost connection unless this handler returns. Every query answers "nothing"
    // from then on.
    XSetIOErrorExitHandler(
        d_->dpy, [](Display *, void *impl) { static_cast<Impl *>(impl)->broken = true; }, d_.get());
    Impl &m = *d_;
    m.root = DefaultRootWindow(m.dpy);
    m.netActiveWindow = m.Intern("_NET_ACTIVE_WINDOW");
    m.netClientList = m.Intern("_NET_CLIENT_LIST");
    m.netWmName = m.Intern("_NET_WM_NAME");
    m.utf8String = m.Intern("UTF8_STRING");
    m.netWmPid = m.Intern("_NET_WM_PID");
    m.netWmWindowType = m.Intern("_NET_WM_WINDOW_TYPE");
    m.netWmState = m.Intern("_NET_WM_STATE");
    m.skipTaskbar = m.Intern("_NET_WM_STATE_SKIP_TASKBAR");
    m.wmState = m.Intern("WM_STATE");
    m.typeDesktop = m.Intern("_NET_WM_WINDOW_TYPE_DESKTOP");
    m.typeDock = m.Intern("_NET_WM_WINDOW_TYPE_DOCK");
    m.typeNormal = m.Intern("_NET_WM_WINDOW_TYPE_NORMAL");
    m.typeDialog = m.Intern("_NET_WM_WINDOW_TYPE_DIALOG");
    int eventBase = 0, errorBase = 0;
    m.hasScreenSaver = XScreenSaverQueryExtension(m.dpy, &eventBase, &errorBase);
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0)
        m.hostName = host;
}

X11Desktop::~X11Desktop() {
    if (d_->dpy) {
        XCloseDisplay(d_->dpy);
        UnregisterDisplay(d_->dpy);
    }
}

bool X11Desktop::Connected() const {
    return d_->Live();
}

WindowId X11Desktop::ForegroundWindow() {
    Impl &m = *d_;
    if (!m.Live())
        return 0;
    auto active = m.Longs(m.root, m.netActiveWindow, XA_WINDOW);
    if (!active.empty() && active.front() != 0)
        return active.front();
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m.dpy, &focus, &revert);
    if (!m.Live() || focus == None || focus == PointerRoot || focus == m.root)
        return 0;
    return m.ClientOf(focus);
}

std::vector<WindowId> X11Desktop::TopLevelWindows() {
    Impl &m = *d_;
    std::vector<WindowId> out;
    if (!m.Live())
        return out;
    auto clients = m.Longs(m.root, m.netClientList, XA_WINDOW);
    if (!clients.empty())
        return {clients.begin(), clients.end()};
    // Without a window manager: the mapped windows below the root.
    for (WindowId w : Children(m.root)) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(m.dpy, w, &a) && a.map_state == IsViewable && !a.override_redirect)
            out.push_back(w);
    }
    return out;
}

std::vector<WindowId> X11Desktop::Children(WindowId w) {
    Impl &m = *d_;
    std::vector<WindowId> out;
    if (!m.Live() || w == 0)
        return out;
    Window rootRet = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(m.dpy, w, &rootRet, &parent, &children, &n))
        return out;
    out.assign(children, children + n);
    if (children)
        XFree(children);
    return out;
}

WindowId X11Desktop::Parent(WindowId w) {
    Impl &m = *d_;
    if (!m.Live() || w == 0)
        return 0;
    Window parent = m.TreeParent(w);
    if (parent == 0 || parent == m.root || m.HasWmState(w))
        return Owner(w);
    return parent;
}

WindowId X11Desktop::Owner(WindowId w) {
    Impl &m = *d_;
    if (!m.Live() || w == 0)
        return 0;
    Window owner = 0;
    if (!XGetTransientForHint(m.dpy, w, &owner) || owner == m.root)
        return 0;
    return owner;
}

std::string X11Desktop::WindowText(WindowId w) {
    if (!d_->Live() || w == 0)
        return {};
    return d_->Text(w);
}

std::string X11Desktop::ClassName(WindowId w) {
    Impl &m = *d_;
    if (!m.Live() || w == 0)
        return {};
    XClassHint hint{};
    if (!XGetClassHint(m.dpy, w, &hint))
        return {};
    std::string out = hint.res_class ? hint.res_class : "";
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return out;
}

uint32_t X11Desktop::WindowProcessId(WindowId w) {
    Impl &m = *d_;
    if (!m.Live())
        return 0;
    // A child window carries no pid: the client window above it does.
    for (int depth = 0; w != 0 && w != m.root && depth < 64; ++depth) {
        auto pid = m.Longs(w, m.netWmPid, XA_CARDINAL);
        if (!pid.empty()) {
            // A pid means something only on the host the program runs on.
            if (auto machine = m.Bytes(w, XA_WM_CLIENT_MACHINE, XA_STRING)) {
                std::string_view host(machine->c_str()); // the property may carry a trailing NUL
                if (!SameText(ShortHost(host), ShortHost(m.hostName)))
                    return 0;
            }
            return static_cast<uint32_t>(pid.front());
        }
        w = m.TreeParent(w);
    }
    return 0;
}

WindowKind X11Desktop::Kind(WindowId w) {
    Impl &m = *d_;
    if (!m.Live() || w == 0)
        return WindowKind::Normal;
    WindowKind kind = WindowKind::Normal;
    auto types = m.Longs(w, m.netWmWindowType, XA_ATOM);
    if (!types.empty()) {
        Atom t = types.front();
        if (t == m.typeDesktop)
            return WindowKind::Desktop;
        if (t == m.typeDock)
            return WindowKind::Dock;
        if (t != m.typeNormal && t != m.typeDialog)
            kind = WindowKind::Tool;
    }
    for (unsigned long s : m.Longs(w, m.netWmState, XA_ATOM))
        if (s == m.skipTaskbar)
            kind = WindowKind::Tool;
    return kind;
}

bool X11Desktop::IsVisible(WindowId w) {
    Impl &m = *d_;
    if (!m.Live() || w == 0)
        return false;
    // A managed window is visible while normal or minimised, as a minimised window is elsewhere.
    auto state = m.Longs(w, m.wmState, m.wmState);
    if (!state.empty())
        return state.front() == NormalState || state.front() == IconicState;
    XWindowAttributes a{};
    return XGetWindowAttributes(m.dpy, w, &a) && a.map_state != IsUnmapped;
}

bool X11Desktop::IsEnabled(WindowId w) {
    return d_->Live() && w != 0;
}

WindowRect X11Desktop::Rect(WindowId w) {
    Impl &m = *d_;
    WindowRect r;
    if (!m.Live() || w == 0)
        return r;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(m.dpy, w, &a))
        return r;
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(m.dpy, w, m.root, 0, 0, &x, &y, &child))
        return r;
    r.Left = x;
    r.Top = y;
    r.Right = x + a.width;
    r.Bottom = y + a.height;
    return r;
}

bool X11Desktop::TopLevelWindowWithTitleExists(std::string_view title) {
    for (WindowId w : TopLevelWindows())
        if (SameText(WindowText(w), title))
            return true;
    return false;
}

uint64_t X11Desktop::IdleMilliseconds() {
    Impl &m = *d_;
    if (!m.Live() || !m.hasScreenSaver)
        return 0;
    XScreenSaverInfo *info = XScreenSaverAllocInfo();
    if (!info)
        return 0;
    uint64_t idle = 0;
    if (XScreenSaverQueryInfo(m.dpy, m.root, info))
        idle = info->idle;
    XFree(info);
    return idle;
}

MouseButtons X11Desktop::ButtonsDown() {
    Impl &m = *d_;
    MouseButtons b;
    if (!m.Live())
        return b;
    Window rootRet = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(m.dpy, m.root, &rootRet, &child, &rx, &ry, &wx, &wy, &mask);
    if (!m.Live())
        return b;
    b.Left = mask & Button1Mask;
    b.Middle = mask & Button2Mask;
    b.Right = mask & Button3Mask;
    return b;
}

} // namespace wd
