// A top-level X11 window with a chosen title, for desktop tests and demos. Copied under another
// name (e.g. acad.exe) it runs as that program id.
//
//   wd_window [--class NAME] [--type normal|dialog|desktop|dock] [--cwd DIR] [--no-pid] TITLE [ARG...]
//
// ARGs after the title are only carried on the command line, as a program's documents are;
// --cwd makes DIR its working folder first (where a relative ARG is found); --no-pid leaves out
// _NET_WM_PID (a window of no process known, as another host's or a window manager's own).
// Prints "ready 0xID" once the window is mapped, then reads commands on standard input:
//   title TEXT   changes the title
//   child TEXT   adds a child window titled TEXT and prints "child 0xID"
//   front        asks the window manager to activate the window, prints "front"
//   read PATH    reads the file once and closes it, as a program loads a drawing, prints "read"
//   quit         closes the window and ends (so does the end of input)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/select.h>
#include <unistd.h>

namespace {

void SetTitle(Display *dpy, Window w, const std::string &title) {
    Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(title.data()), static_cast<int>(title.size()));
    XChangeProperty(dpy, w, XA_WM_NAME, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(title.data()), static_cast<int>(title.size()));
}

// The request a pager makes (source 2), which window managers grant without focus-stealing checks.
void Activate(Display *dpy, Window w) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 2;
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XRaiseWindow(dpy, w);
}

std::string BaseName(const char *path) {
    const char *slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

void Usage() {
    std::fprintf(
        stderr,
        "usage: wd_window [--class NAME] [--type normal|dialog|desktop|dock] [--cwd DIR] [--no-pid] TITLE "
        "[ARG...]\n");
}

} // namespace

int main(int argc, char **argv) {
    std::string cls = "WdWindow", type = "normal", title;
    bool haveTitle = false, withPid = true;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--class" && i + 1 < argc) {
            cls = argv[++i];
        } else if (a == "--type" && i + 1 < argc) {
            type = argv[++i];
        } else if (a == "--no-pid") {
            withPid = false;
        } else if (a == "--cwd" && i + 1 < argc) {
            if (chdir(argv[++i]) != 0) {
                std::fprintf(stderr, "wd_window: cannot change to %s: %s\n", argv[i], std::strerror(errno));
                return 1;
            }
        } else {
            title = a;
            haveTitle = true;
            break; // the rest are the program's arguments
        }
    }
    if (!haveTitle) {
        Usage();
        return 2;
    }
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "wd_window: cannot open display\n");
        return 1;
    }
    int screen = DefaultScreen(dpy);
    Window w = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 40, 40, 480, 240, 1, BlackPixel(dpy, screen),
                                   WhitePixel(dpy, screen));

    // WM_CLIENT_MACHINE, WM_CLASS and the command line.
    std::string name = BaseName(argv[0]);
    XClassHint hint{name.data(), cls.data()};
    XSetWMProperties(dpy, w, nullptr, nullptr, argv, argc, nullptr, nullptr, &hint);
    SetTitle(dpy, w, title);
    unsigned long pid = static_cast<unsigned long>(getpid());
    if (withPid)
        XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char *>(&pid), 1);
    if (type != "normal") {
        std::string typeName = "_NET_WM_WINDOW_TYPE_";
        for (char c : type)
            typeName += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        Atom t = XInternAtom(dpy, typeName.c_str(), False);
        XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char *>(&t), 1);
    }
    Atom deleteWindow = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(dpy, w, &deleteWindow, 1);
    XSelectInput(dpy, w, StructureNotifyMask);
    XMapRaised(dpy, w);

    bool running = true, ready = false;
    std::string pending;
    int xfd = ConnectionNumber(dpy);
    while (running) {
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == MapNotify && ev.xmap.window == w && !ready) {
                ready = true;
                std::printf("ready 0x%lx\n", w);
                std::fflush(stdout);
            } else if (ev.type == ClientMessage && static_cast<Atom>(ev.xclient.data.l[0]) == deleteWindow) {
                running = false;
            } else if (ev.type == DestroyNotify && ev.xdestroywindow.window == w) {
                running = false;
            }
        }
        if (!running)
            break;
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(xfd, &fds);
        FD_SET(STDIN_FILENO, &fds);
        if (select(std::max(xfd, STDIN_FILENO) + 1, &fds, nullptr, nullptr, nullptr) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (!FD_ISSET(STDIN_FILENO, &fds))
            continue;
        char buf[4096];
        ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0)
            break; // the end of input closes the window
        pending.append(buf, static_cast<size_t>(n));
        for (size_t nl; running && (nl = pending.find('\n')) != std::string::npos;) {
            std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line == "quit") {
                running = false;
            } else if (line.rfind("title ", 0) == 0) {
                SetTitle(dpy, w, line.substr(6));
            } else if (line == "front") {
                Activate(dpy, w);
                XSync(dpy, False);
                std::printf("front\n");
                std::fflush(stdout);
            } else if (line.rfind("read ", 0) == 0) {
                if (FILE *f = std::fopen(line.substr(5).c_str(), "rb")) {
                    char chunk[4096];
                    while (std::fread(chunk, 1, sizeof chunk, f) == sizeof chunk) {
                    }
                    std::fclose(f);
                }
                std::printf("read\n");
                std::fflush(stdout);
            } else if (line.rfind("child ", 0) == 0) {
                Window c = XCreateSimpleWindow(dpy, w, 10, 10, 200, 100, 1, BlackPixel(dpy, screen),
                                               WhitePixel(dpy, screen));
                SetTitle(dpy, c, line.substr(6));
                XMapWindow(dpy, c);
                XSync(dpy, False); // the window exists before anyone hears of it
                std::printf("child 0x%lx\n", c);
                std::fflush(stdout);
            }
            XFlush(dpy);
        }
    }
    XDestroyWindow(dpy, w);
    XCloseDisplay(dpy);
    return 0;
}
