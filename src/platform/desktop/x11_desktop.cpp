#include "platform/desktop/x11_desktop.h"

#include "platform/desktop/idle_notices.h"
#include "platform/desktop/input_changes.h"
#include "platform/text/text.h"
#include "platform/time/clock.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/screensaver.h>
#include <xcb/sync.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace wd {

namespace {

// The desktop speaks XCB on a connection of its own. Xlib is opened only to convert the rare
// window title in compound text. Xlib's error handlers are process-wide: ours ignore errors on
// our own displays and hand every other error to the handler they replaced.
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

namespace {

// Replies and errors from xcb are malloc'ed.
struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

// The window properties kept per window. The root's two are read on the root only.
enum PropSlot : size_t {
    kNetWmName,
    kWmName,
    kNetWmPid,
    kClientMachine,
    kWindowType,
    kNetWmState,
    kWmState,
    kTransientFor,
    kWmClass,
    kActiveWindow, // root
    kClientList,   // root
    kPropCount,
};

// What is known of a window; a bit per property, then the tree, the attributes and the geometry.
constexpr uint32_t Bit(size_t slot) {
    return 1u << slot;
}
constexpr uint32_t kTree = 1u << kPropCount;
constexpr uint32_t kAttributes = kTree << 1;
constexpr uint32_t kGeometry = kTree << 2;
constexpr uint32_t kWindowFacts = (Bit(kActiveWindow) - 1) | kTree | kAttributes | kGeometry;
constexpr uint32_t kRootFacts = Bit(kActiveWindow) | Bit(kClientList) | kTree;

// Changes of properties, of the window itself (destruction, reparenting, mapping, moves) and of
// its children: what keeps a window's facts current.
constexpr uint32_t kWindowEvents =
    XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
constexpr uint32_t kRootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;

struct Prop {
    xcb_atom_t type = XCB_ATOM_NONE; // none: the window has no such property
    uint8_t format = 0;
    std::string bytes;

    // The property's 32-bit items when it has this type.
    std::vector<uint32_t> Items(xcb_atom_t wantType) const {
        std::vector<uint32_t> out;
        if (type != wantType || format != 32 || bytes.size() < 4)
            return out;
        out.resize(bytes.size() / 4);
        std::memcpy(out.data(), bytes.data(), out.size() * 4);
        return out;
    }
    std::optional<std::string> Text(xcb_atom_t wantType) const {
        if (type != wantType || format != 8)
            return std::nullopt;
        return bytes;
    }
};

struct Facts {
    uint32_t known = 0;   // facts that are current
    bool watched = false; // our events are selected on the window
    bool dead = false;    // it did not exist when asked (forgotten at the next sync)
    std::array<Prop, kPropCount> props;
    xcb_window_t treeParent = 0;
    std::vector<xcb_window_t> children; // bottom first
    uint8_t mapState = XCB_MAP_STATE_UNMAPPED;
    bool overrideRedirect = false;
    WindowRect rect;
};

MouseButtons ButtonsOf(uint16_t mask) {
    return {(mask & XCB_BUTTON_MASK_1) != 0, (mask & XCB_BUTTON_MASK_2) != 0,
            (mask & XCB_BUTTON_MASK_3) != 0};
}

bool WindowGone(const xcb_generic_error_t *e) {
    return e && (e->error_code == XCB_WINDOW || e->error_code == XCB_DRAWABLE);
}

} // namespace

// The facts of windows are read once and then kept current by the events the X server sends
// when they change. A round trip (the sync) followed by reading every event that came before its
// reply makes the whole cache current as of that moment.
struct X11Desktop::Impl {
    std::string displayName;
    xcb_connection_t *c = nullptr;
    Display *textDpy = nullptr; // opened at the first title in compound text
    bool textBroken = false;    // that display lost its server
    xcb_window_t root = 0;
    bool hasScreenSaver = false;
    bool waylandSession = false; // an Xwayland server: native Wayland windows are not seen
    std::string hostName;
    std::array<xcb_atom_t, kPropCount> propAtoms{};
    xcb_atom_t utf8String = 0, wmStateAtom = 0, skipTaskbar = 0;
    xcb_atom_t typeDesktop = 0, typeDock = 0, typeNormal = 0, typeDialog = 0;

    std::unordered_map<xcb_window_t, Facts> windows;
    int snapshotDepth = 0;
    // Read at the last sync; the focus, needed only where no window is active, may be read later.
    std::optional<xcb_window_t> focus;
    std::optional<uint64_t> idle;
    // The input sampler's last idle answer and when it came (SampleInput runs on its thread).
    std::mutex sampleMutex;
    std::optional<uint64_t> sampledIdle;
    std::chrono::steady_clock::time_point sampledAt;

    // Input by events (SYNC's idle counter with alarms, XInput2's raw buttons), where the server
    // dates events on this machine's monotonic clock; else the sampler asks.
    bool inputEvents = false;
    uint8_t syncFirstEvent = 0;
    uint8_t inputOpcode = 0;
    xcb_sync_alarm_t resumeAlarm = 0;
    IdleNotices notices; // as the events read so far tell it
    MouseButtons held;
    std::vector<InputChange> inputChanges; // not yet taken

    bool Live() const { return c && !xcb_connection_has_error(c); }

    Display *TextDisplay() {
        if (textDpy || textBroken)
            return textBroken ? nullptr : textDpy;
        textDpy = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
        if (!textDpy) {
            textBroken = true;
            return nullptr;
        }
        RegisterDisplay(textDpy, &textBroken);
        // Xlib exits after a lost connection unless this handler returns; the session's end must
        // not end the timer before it has saved.
        XSetIOErrorExitHandler(
            textDpy, [](Display *, void *impl) { static_cast<Impl *>(impl)->textBroken = true; }, this);
        return textDpy;
    }

    void InternAtoms() {
        static constexpr const char *propNames[kPropCount] = {
            "_NET_WM_NAME",    "WM_NAME",  "_NET_WM_PID",      "WM_CLIENT_MACHINE", "_NET_WM_WINDOW_TYPE",
            "_NET_WM_STATE",   "WM_STATE", "WM_TRANSIENT_FOR", "WM_CLASS",          "_NET_ACTIVE_WINDOW",
            "_NET_CLIENT_LIST"};
        static constexpr const char *otherNames[] = {"UTF8_STRING",
                                                     "_NET_WM_STATE_SKIP_TASKBAR",
                                                     "_NET_WM_WINDOW_TYPE_DESKTOP",
                                                     "_NET_WM_WINDOW_TYPE_DOCK",
                                                     "_NET_WM_WINDOW_TYPE_NORMAL",
                                                     "_NET_WM_WINDOW_TYPE_DIALOG"};
        std::vector<xcb_intern_atom_cookie_t> cookies;
        auto ask = [&](const char *name) {
            cookies.push_back(xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name));
        };
        for (const char *name : propNames)
            ask(name);
        for (const char *name : otherNames)
            ask(name);
        std::vector<xcb_atom_t> atoms;
        for (xcb_intern_atom_cookie_t cookie : cookies) {
            Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, cookie, nullptr));
            atoms.push_back(r ? r->atom : xcb_atom_t{XCB_ATOM_NONE});
        }
        std::copy_n(atoms.begin(), kPropCount, propAtoms.begin());
        const xcb_atom_t *other = atoms.data() + kPropCount;
        utf8String = other[0];
        skipTaskbar = other[1];
        typeDesktop = other[2];
        typeDock = other[3];
        typeNormal = other[4];
        typeDialog = other[5];
        wmStateAtom = propAtoms[kWmState];
    }

    // The events that came before the last reply: each makes the facts it changes unknown.
    void Drain() {
        while (xcb_generic_event_t *raw = xcb_poll_for_event(c)) {
            Reply<xcb_generic_event_t> ev(raw);
            Handle(*ev);
        }
    }

    void Forget(xcb_window_t w, uint32_t facts) {
        if (auto it = windows.find(w); it != windows.end())
            it->second.known &= ~facts;
    }

    // Positions are relative to the root: a move anywhere may move any window's rectangle.
    void ForgetGeometry() {
        for (auto &[w, f] : windows)
            f.known &= ~kGeometry;
    }

    void Learn(const InputChange &change) {
        ApplyInputChange(notices, held, change);
        KeepInputChange(inputChanges, change);
    }

    // An alarm of the idle counter or a raw button event; false for any other event.
    bool HandleInput(const xcb_generic_event_t &ev) {
        if (!inputEvents)
            return false;
        const uint8_t type = ev.response_type & 0x7f;
        if (type == syncFirstEvent + XCB_SYNC_ALARM_NOTIFY) {
            // Dated by the server; the counter's value says how long before input stopped or came.
            const auto &e = reinterpret_cast<const xcb_sync_alarm_notify_event_t &>(ev);
            const double at = LocalFromServerTime(e.timestamp, MonotonicMs()) -
                              static_cast<double>(CounterValue(e.counter_value));
            Learn({e.alarm == resumeAlarm ? InputChange::Kind::Resumed : InputChange::Kind::Stopped, at, {}});
            return true;
        }
        if (type != XCB_GE_GENERIC)
            return false;
        const auto &g = reinterpret_cast<const xcb_ge_generic_event_t &>(ev);
        const bool press = g.event_type == XCB_INPUT_RAW_BUTTON_PRESS;
        if (g.extension != inputOpcode || (!press && g.event_type != XCB_INPUT_RAW_BUTTON_RELEASE))
            return false;
        const auto &e = reinterpret_cast<const xcb_input_raw_button_press_event_t &>(ev);
        MouseButtons buttons = held;
        switch (e.detail) {
        case 1:
            buttons.Left = press;
            break;
        case 2:
            buttons.Middle = press;
            break;
        case 3:
            buttons.Right = press;
            break;
        default: // the wheel and side buttons are not held
            return true;
        }
        Learn({InputChange::Kind::Buttons, LocalFromServerTime(e.time, MonotonicMs()), buttons});
        return true;
    }

    static int64_t CounterValue(xcb_sync_int64_t v) {
        return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(v.hi)) << 32) | v.lo);
    }

    // The system counters the input events need; 0 where the server has none.
    struct Counters {
        xcb_sync_counter_t idle = 0, serverTime = 0;
    };
    static Counters FindCounters(const xcb_sync_list_system_counters_reply_t &list, size_t replyBytes) {
        // Each entry: counter, resolution (8 bytes), name length (2), name, padded to 4 bytes.
        Counters found;
        const auto *p = reinterpret_cast<const uint8_t *>(&list + 1);
        const uint8_t *end = reinterpret_cast<const uint8_t *>(&list) + replyBytes;
        for (uint32_t i = 0; i < list.counters_len && p + 14 <= end; ++i) {
            uint32_t id = 0;
            uint16_t length = 0;
            std::memcpy(&id, p, 4);
            std::memcpy(&length, p + 12, 2);
            if (p + 14 + length > end)
                break;
            const std::string_view name(reinterpret_cast<const char *>(p + 14), length);
            if (name == "IDLETIME")
                found.idle = id;
            else if (name == "SERVERTIME")
                found.serverTime = id;
            p += (14u + length + 3u) & ~3u;
        }
        return found;
    }

    // Input by events: an alarm of the idle counter at each threshold going up and one at the
    // first going down (input again), and raw button events of every pointer. The alarms with
    // transition tests and no delta stay armed. False leaves the input to be asked for: a server
    // without them, or one whose clock is not this machine's monotonic clock (another host).
    bool StartInputEvents() {
        const xcb_query_extension_reply_t *sync = xcb_get_extension_data(c, &xcb_sync_id);
        const xcb_query_extension_reply_t *xi = xcb_get_extension_data(c, &xcb_input_id);
        if (!sync || !sync->present || !xi || !xi->present)
            return false;
        const auto initCookie = xcb_sync_initialize(c, XCB_SYNC_MAJOR_VERSION, XCB_SYNC_MINOR_VERSION);
        const auto listCookie = xcb_sync_list_system_counters(c);
        const auto versionCookie = xcb_input_xi_query_version(c, 2, 2);
        Reply<xcb_sync_initialize_reply_t> init(xcb_sync_initialize_reply(c, initCookie, nullptr));
        Reply<xcb_sync_list_system_counters_reply_t> list(
            xcb_sync_list_system_counters_reply(c, listCookie, nullptr));
        Reply<xcb_input_xi_query_version_reply_t> version(
            xcb_input_xi_query_version_reply(c, versionCookie, nullptr));
        // Raw events reach every client that asks from XInput 2.1 on, grabs or not.
        if (!init || !list || !version ||
            std::pair(version->major_version, version->minor_version) < std::pair<uint16_t, uint16_t>(2, 1))
            return false;
        const Counters counters = FindCounters(*list, 32 + 4 * static_cast<size_t>(list->length));
        if (counters.idle == 0 || counters.serverTime == 0)
            return false;
        const double before = MonotonicMs();
        Reply<xcb_sync_query_counter_reply_t> serverTime(
            xcb_sync_query_counter_reply(c, xcb_sync_query_counter(c, counters.serverTime), nullptr));
        const double after = MonotonicMs();
        if (!serverTime)
            return false;
        const double server = LocalFromServerTime(serverTime->counter_value.lo, after);
        if (server < std::floor(before) - 1 || server > after + 1)
            return false;

        syncFirstEvent = sync->first_event;
        inputOpcode = xi->major_opcode;
        const std::vector<uint32_t> thresholds = DefaultIdleThresholdsMs();
        auto alarm = [&](uint32_t valueMs, xcb_sync_testtype_t test) {
            const xcb_sync_alarm_t id = xcb_generate_id(c);
            const uint32_t mask = XCB_SYNC_CA_COUNTER | XCB_SYNC_CA_VALUE_TYPE | XCB_SYNC_CA_VALUE |
                                  XCB_SYNC_CA_TEST_TYPE | XCB_SYNC_CA_DELTA | XCB_SYNC_CA_EVENTS;
            // In the order of the mask's bits; the value and the delta as high and low halves.
            const uint32_t values[] = {counters.idle, XCB_SYNC_VALUETYPE_ABSOLUTE, 0, valueMs, test, 0, 0, 1};
            xcb_sync_create_alarm(c, id, mask, values);
            return id;
        };
        for (uint32_t threshold : thresholds)
            alarm(threshold, XCB_SYNC_TESTTYPE_POSITIVE_TRANSITION);
        resumeAlarm = alarm(thresholds.front(), XCB_SYNC_TESTTYPE_NEGATIVE_TRANSITION);
        struct {
            xcb_input_event_mask_t head;
            uint32_t mask;
        } select{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
                 XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE};
        const auto selectCookie = xcb_input_xi_select_events_checked(c, root, 1, &select.head);
        // The state at start, read after the alarms were set: every later change comes as an event.
        const auto idleCookie = xcb_sync_query_counter(c, counters.idle);
        const auto pointerCookie = xcb_query_pointer(c, root);
        Reply<xcb_generic_error_t> selectError(xcb_request_check(c, selectCookie));
        Reply<xcb_sync_query_counter_reply_t> idle(xcb_sync_query_counter_reply(c, idleCookie, nullptr));
        Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(c, pointerCookie, nullptr));
        if (selectError || !idle || !pointer)
            return false;
        const double now = MonotonicMs();
        inputEvents = true;
        Drain(); // what came before the state was read
        const auto idleMs = static_cast<double>(CounterValue(idle->counter_value));
        if (idleMs >= thresholds.front())
            Learn({InputChange::Kind::Stopped, now - idleMs, {}});
        else if (notices.Idle)
            Learn({InputChange::Kind::Resumed, now - idleMs, {}});
        Learn({InputChange::Kind::Buttons, now, ButtonsOf(pointer->mask)});
        return true;
    }

    void Handle(const xcb_generic_event_t &ev) {
        if (HandleInput(ev))
            return;
        switch (ev.response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto &e = reinterpret_cast<const xcb_property_notify_event_t &>(ev);
            for (size_t slot = 0; slot < kPropCount; ++slot)
                if (propAtoms[slot] == e.atom)
                    Forget(e.window, Bit(slot));
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto &e = reinterpret_cast<const xcb_destroy_notify_event_t &>(ev);
            windows.erase(e.window);
            Forget(e.event, kTree);
            break;
        }
        case XCB_CREATE_NOTIFY:
            Forget(reinterpret_cast<const xcb_create_notify_event_t &>(ev).parent, kTree);
            break;
        case XCB_REPARENT_NOTIFY: {
            const auto &e = reinterpret_cast<const xcb_reparent_notify_event_t &>(ev);
            if (auto it = windows.find(e.window); it != windows.end())
                Forget(it->second.treeParent, kTree);
            Forget(e.window, kTree);
            Forget(e.event, kTree);
            Forget(e.parent, kTree);
            ForgetGeometry();
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto &e = reinterpret_cast<const xcb_configure_notify_event_t &>(ev);
            if (e.event != e.window)
                Forget(e.event, kTree); // the stacking order of its children may have changed
            ForgetGeometry();
            break;
        }
        case XCB_CIRCULATE_NOTIFY:
            Forget(reinterpret_cast<const xcb_circulate_notify_event_t &>(ev).event, kTree);
            break;
        case XCB_GRAVITY_NOTIFY:
            ForgetGeometry();
            break;
        case XCB_MAP_NOTIFY:
            Forget(reinterpret_cast<const xcb_map_notify_event_t &>(ev).window, kAttributes);
            break;
        case XCB_UNMAP_NOTIFY:
            Forget(reinterpret_cast<const xcb_unmap_notify_event_t &>(ev).window, kAttributes);
            break;
        default: // errors of requests on windows that have gone, and events we do not use
            break;
        }
    }

    // The idle time now from the sampler's answer of the last few periods: exact unless input came
    // after it, and then too high by less than the answer's age.
    std::optional<uint64_t> RecentIdle() {
        std::lock_guard lock(sampleMutex);
        if (!sampledIdle)
            return std::nullopt;
        const auto age = std::chrono::steady_clock::now() - sampledAt;
        if (age < std::chrono::steady_clock::duration::zero() || age > X11Desktop::kSampleFresh)
            return std::nullopt;
        return *sampledIdle +
               static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(age).count());
    }

    void KeepSample(uint64_t idleMs) {
        std::lock_guard lock(sampleMutex);
        sampledIdle = idleMs;
        sampledAt = std::chrono::steady_clock::now();
    }

    // Every event before now: one round trip (the input focus, the idle time when asked). A
    // snapshot whose idle time a recent sample gives (or that has none to ask) asks nothing: the
    // events that came are read as they are, and the focus is asked only where it is needed.
    void Sync(bool withIdle) {
        focus.reset();
        idle.reset();
        if (!Live())
            return;
        if (withIdle && inputEvents) {
            // The events say it: nothing to ask.
            Drain();
            idle = IdleMillisecondsAt(notices, MonotonicMs());
            std::erase_if(windows, [](const auto &entry) { return entry.second.dead; });
            return;
        }
        if (withIdle && hasScreenSaver)
            idle = RecentIdle();
        if (withIdle && (idle || !hasScreenSaver)) {
            Drain();
            std::erase_if(windows, [](const auto &entry) { return entry.second.dead; });
            return;
        }
        xcb_get_input_focus_cookie_t focusCookie = xcb_get_input_focus(c);
        std::optional<xcb_screensaver_query_info_cookie_t> idleCookie;
        if (withIdle && hasScreenSaver)
            idleCookie = xcb_screensaver_query_info(c, root);
        Reply<xcb_get_input_focus_reply_t> f(xcb_get_input_focus_reply(c, focusCookie, nullptr));
        focus = f ? f->focus : xcb_window_t{0};
        if (idleCookie) {
            Reply<xcb_screensaver_query_info_reply_t> r(
                xcb_screensaver_query_info_reply(c, *idleCookie, nullptr));
            if (r)
                idle = r->ms_since_user_input;
        }
        Drain();
        std::erase_if(windows, [](const auto &entry) { return entry.second.dead; });
    }

    xcb_window_t Focus() {
        if (!focus && Live()) {
            Reply<xcb_get_input_focus_reply_t> f(
                xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
            focus = f ? f->focus : xcb_window_t{0};
        }
        return focus.value_or(0);
    }

    // Outside a snapshot every answer is current.
    void Current() {
        if (snapshotDepth == 0)
            Sync(false);
    }

    // Reads what is not known of the windows, all requests sent before the first reply is
    // awaited. A window met for the first time has our events selected before anything is read,
    // and all its facts are read.
    void Fetch(const std::vector<xcb_window_t> &ws, uint32_t want) {
        if (!Live())
            return;
        enum class Ask { Prop, Tree, Attributes, Geometry, Position };
        struct Pending {
            xcb_window_t w;
            Ask ask;
            size_t slot;
            unsigned int sequence;
        };
        std::vector<Pending> pending;
        for (xcb_window_t w : ws) {
            if (w == 0)
                continue;
            Facts &f = windows[w];
            if (f.dead)
                continue;
            uint32_t missing = want & ~f.known;
            if (!f.watched) {
                const uint32_t mask = w == root ? kRootEvents : kWindowEvents;
                xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
                f.watched = true;
                missing = w == root ? kRootFacts : kWindowFacts;
            }
            for (size_t slot = 0; slot < kPropCount; ++slot)
                if (missing & Bit(slot))
                    pending.push_back(
                        {w, Ask::Prop, slot,
                         xcb_get_property(c, 0, w, propAtoms[slot], XCB_GET_PROPERTY_TYPE_ANY, 0, 65536)
                             .sequence});
            if (missing & kTree)
                pending.push_back({w, Ask::Tree, 0, xcb_query_tree(c, w).sequence});
            if (missing & kAttributes)
                pending.push_back({w, Ask::Attributes, 0, xcb_get_window_attributes(c, w).sequence});
            if (missing & kGeometry) {
                pending.push_back({w, Ask::Geometry, 0, xcb_get_geometry(c, w).sequence});
                pending.push_back(
                    {w, Ask::Position, 0, xcb_translate_coordinates(c, w, root, 0, 0).sequence});
            }
        }
        for (const Pending &p : pending) {
            xcb_generic_error_t *rawError = nullptr;
            Facts &f = windows[p.w];
            switch (p.ask) {
            case Ask::Prop: {
                Reply<xcb_get_property_reply_t> r(
                    xcb_get_property_reply(c, xcb_get_property_cookie_t{p.sequence}, &rawError));
                Prop &prop = f.props[p.slot];
                prop = Prop{};
                if (r) {
                    prop.type = r->type;
                    prop.format = r->format;
                    prop.bytes.assign(static_cast<const char *>(xcb_get_property_value(r.get())),
                                      static_cast<size_t>(xcb_get_property_value_length(r.get())));
                }
                f.known |= Bit(p.slot);
                break;
            }
            case Ask::Tree: {
                Reply<xcb_query_tree_reply_t> r(
                    xcb_query_tree_reply(c, xcb_query_tree_cookie_t{p.sequence}, &rawError));
                f.treeParent = r ? r->parent : 0;
                f.children.clear();
                if (r) {
                    const xcb_window_t *kids = xcb_query_tree_children(r.get());
                    f.children.assign(kids, kids + xcb_query_tree_children_length(r.get()));
                }
                f.known |= kTree;
                break;
            }
            case Ask::Attributes: {
                Reply<xcb_get_window_attributes_reply_t> r(xcb_get_window_attributes_reply(
                    c, xcb_get_window_attributes_cookie_t{p.sequence}, &rawError));
                f.mapState = r ? r->map_state : uint8_t{XCB_MAP_STATE_UNMAPPED};
                f.overrideRedirect = r && r->override_redirect;
                f.known |= kAttributes;
                break;
            }
            case Ask::Geometry: {
                Reply<xcb_get_geometry_reply_t> r(
                    xcb_get_geometry_reply(c, xcb_get_geometry_cookie_t{p.sequence}, &rawError));
                f.rect = WindowRect{};
                if (r) {
                    f.rect.Right = r->width;
                    f.rect.Bottom = r->height;
                }
                break;
            }
            case Ask::Position: {
                Reply<xcb_translate_coordinates_reply_t> r(xcb_translate_coordinates_reply(
                    c, xcb_translate_coordinates_cookie_t{p.sequence}, &rawError));
                if (r) {
                    f.rect.Left = r->dst_x;
                    f.rect.Top = r->dst_y;
                    f.rect.Right += r->dst_x;
                    f.rect.Bottom += r->dst_y;
                } else {
                    f.rect = WindowRect{};
                }
                f.known |= kGeometry;
                break;
            }
            }
            Reply<xcb_generic_error_t> error(rawError);
            if (WindowGone(error.get()) || !Live())
                f.dead = true;
        }
    }

    // The facts of a window, read if not known; nullptr when it is gone or the server is.
    const Facts *Get(xcb_window_t w, uint32_t want) {
        if (!Live() || w == 0)
            return nullptr;
        Fetch({w}, want);
        auto it = windows.find(w);
        return it == windows.end() || it->second.dead ? nullptr : &it->second;
    }

    const Prop *PropOf(xcb_window_t w, PropSlot slot) {
        const Facts *f = Get(w, Bit(slot));
        return f ? &f->props[slot] : nullptr;
    }

    std::vector<uint32_t> Items(xcb_window_t w, PropSlot slot, xcb_atom_t type) {
        const Prop *p = PropOf(w, slot);
        return p ? p->Items(type) : std::vector<uint32_t>{};
    }

    bool HasWmState(xcb_window_t w) { return !Items(w, kWmState, wmStateAtom).empty(); }

    // Parent from the window tree; 0 when unknown or for the root.
    xcb_window_t TreeParent(xcb_window_t w) {
        const Facts *f = Get(w, kTree);
        return f ? f->treeParent : 0;
    }

    std::vector<WindowId> Children(xcb_window_t w) {
        const Facts *f = Get(w, kTree);
        if (!f)
            return {};
        std::vector<WindowId> out(f->children.begin(), f->children.end());
        // The caller describes them next: their facts come in one round trip.
        std::vector<xcb_window_t> kids(f->children);
        Fetch(kids, kWindowFacts);
        return out;
    }

    // The managed client inside a frame of the window manager: the first window below it marked
    // with WM_STATE, searched level by level, each level's facts asked for in one round trip.
    xcb_window_t ClientBelow(xcb_window_t frame) {
        std::vector<xcb_window_t> level{frame};
        for (int depth = 0; depth < 4 && !level.empty(); ++depth) {
            std::vector<xcb_window_t> next;
            for (xcb_window_t w : level)
                if (const Facts *f = Get(w, kTree))
                    next.insert(next.end(), f->children.begin(), f->children.end());
            Fetch(next, Bit(kWmState) | kTree);
            for (xcb_window_t w : next)
                if (HasWmState(w))
                    return w;
            level = std::move(next);
        }
        return 0;
    }

    // The managed client window containing w (the window itself, or the ancestor the window
    // manager marked with WM_STATE); for a frame its client; else the ancestor just below the root.
    xcb_window_t ClientOf(xcb_window_t w) {
        xcb_window_t below = w;
        for (int depth = 0; w != 0 && w != root && depth < 64; ++depth) {
            if (HasWmState(w))
                return w;
            below = w;
            w = TreeParent(w);
        }
        const xcb_window_t client = ClientBelow(below);
        return client != 0 ? client : below;
    }

    // A client the window manager shows, normal or minimised.
    bool Shown(xcb_window_t w) {
        auto state = Items(w, kWmState, wmStateAtom);
        return !state.empty() && (state.front() == NormalState || state.front() == IconicState);
    }

    std::vector<WindowId> TopLevelWindows() {
        std::vector<WindowId> out;
        if (!Live())
            return out;
        auto clients = Items(root, kClientList, XCB_ATOM_WINDOW);
        std::vector<xcb_window_t> listed(clients.begin(), clients.end());
        if (listed.empty()) {
            // Without a window manager: the mapped windows below the root.
            const Facts *r = Get(root, kTree);
            if (r)
                listed = r->children;
        }
        // Their facts come in one round trip, not one per window and question.
        Fetch(listed, kWindowFacts);
        if (!clients.empty())
            return {clients.begin(), clients.end()};
        // A window manager that keeps no client list leaves frames below the root: each frame
        // stands for its client, and its own windows (icons, menus) are none. Without a window
        // manager nothing is marked managed, and the mapped windows are the clients.
        std::vector<WindowId> mapped;
        bool managed = false;
        for (xcb_window_t w : listed) {
            const Facts *f = Get(w, kAttributes);
            if (!f || f->overrideRedirect)
                continue;
            if (f->mapState == XCB_MAP_STATE_VIEWABLE)
                mapped.push_back(w);
            const xcb_window_t client = HasWmState(w) ? w : ClientBelow(w);
            managed = managed || client != 0;
            if (client != 0 && Shown(client))
                out.push_back(client);
        }
        return managed ? out : mapped;
    }

    std::string Text(xcb_window_t w) {
        const Facts *f = Get(w, Bit(kNetWmName) | Bit(kWmName));
        if (!f)
            return {};
        if (auto name = f->props[kNetWmName].Text(utf8String))
            return *name;
        const Prop &p = f->props[kWmName];
        if (p.type == XCB_ATOM_NONE || p.format != 8)
            return {};
        if (p.type == XCB_ATOM_STRING)
            return Latin1ToUtf8(p.bytes);
        if (p.type == utf8String)
            return p.bytes;
        // Compound text and other encodings: Xlib converts them.
        std::string raw = p.bytes;
        XTextProperty prop{};
        prop.value = reinterpret_cast<unsigned char *>(raw.data());
        prop.encoding = p.type;
        prop.format = 8;
        prop.nitems = raw.size();
        std::string out;
        char **list = nullptr;
        int n = 0;
        Display *dpy = TextDisplay();
        if (dpy && Xutf8TextPropertyToTextList(dpy, &prop, &list, &n) == Success && list) {
            for (int i = 0; i < n; ++i)
                out += list[i];
            XFreeStringList(list);
        }
        return out;
    }

    WindowId Owner(xcb_window_t w) {
        auto owner = Items(w, kTransientFor, XCB_ATOM_WINDOW);
        if (owner.empty() || owner.front() == root)
            return 0;
        return owner.front();
    }

    std::optional<uint64_t> QueryIdle() {
        if (!Live() || !hasScreenSaver)
            return std::nullopt;
        Reply<xcb_screensaver_query_info_reply_t> r(
            xcb_screensaver_query_info_reply(c, xcb_screensaver_query_info(c, root), nullptr));
        if (!r)
            return std::nullopt;
        return r->ms_since_user_input;
    }
};

X11Desktop::X11Desktop(const std::string &displayName, bool waylandSession) : d_(std::make_unique<Impl>()) {
    Impl &m = *d_;
    m.displayName = displayName;
    m.waylandSession = waylandSession;
    int screen = 0;
    m.c = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screen);
    if (xcb_connection_has_error(m.c)) {
        xcb_disconnect(m.c);
        m.c = nullptr;
        return;
    }
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(m.c));
    for (int i = 0; i < screen && roots.rem > 0; ++i)
        xcb_screen_next(&roots);
    if (roots.rem == 0) {
        xcb_disconnect(m.c);
        m.c = nullptr;
        return;
    }
    m.root = roots.data->root;
    xcb_prefetch_extension_data(m.c, &xcb_screensaver_id);
    xcb_prefetch_extension_data(m.c, &xcb_sync_id);
    xcb_prefetch_extension_data(m.c, &xcb_input_id);
    m.InternAtoms();
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(m.c, &xcb_screensaver_id);
    m.hasScreenSaver = ext && ext->present;
    m.StartInputEvents();
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0)
        m.hostName = host;
}

X11Desktop::~X11Desktop() {
    if (d_->textDpy) {
        XCloseDisplay(d_->textDpy);
        UnregisterDisplay(d_->textDpy);
    }
    if (d_->c)
        xcb_disconnect(d_->c);
}

bool X11Desktop::Connected() const {
    return d_->Live();
}

void X11Desktop::BeginSnapshot() {
    Impl &m = *d_;
    if (m.snapshotDepth++ == 0)
        m.Sync(true);
}

void X11Desktop::EndSnapshot() {
    if (d_->snapshotDepth > 0)
        --d_->snapshotDepth;
}

WindowId X11Desktop::ForegroundWindow() {
    Impl &m = *d_;
    m.Current();
    if (!m.Live())
        return 0;
    auto active = m.Items(m.root, kActiveWindow, XCB_ATOM_WINDOW);
    if (!active.empty() && active.front() != 0)
        return active.front();
    const xcb_window_t focus = m.Focus();
    if (focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus == m.root)
        return 0;
    return m.ClientOf(focus);
}

std::vector<WindowId> X11Desktop::TopLevelWindows() {
    d_->Current();
    return d_->TopLevelWindows();
}

std::vector<WindowId> X11Desktop::Children(WindowId w) {
    d_->Current();
    return d_->Children(static_cast<xcb_window_t>(w));
}

WindowId X11Desktop::Parent(WindowId w) {
    Impl &m = *d_;
    m.Current();
    const auto x = static_cast<xcb_window_t>(w);
    xcb_window_t parent = m.TreeParent(x);
    if (parent == 0 || parent == m.root || m.HasWmState(x))
        return m.Owner(x);
    return parent;
}

WindowId X11Desktop::Owner(WindowId w) {
    d_->Current();
    return d_->Owner(static_cast<xcb_window_t>(w));
}

std::string X11Desktop::WindowText(WindowId w) {
    d_->Current();
    return d_->Text(static_cast<xcb_window_t>(w));
}

std::string X11Desktop::ClassName(WindowId w) {
    Impl &m = *d_;
    m.Current();
    const Prop *p = m.PropOf(static_cast<xcb_window_t>(w), kWmClass);
    auto value = p ? p->Text(XCB_ATOM_STRING) : std::nullopt;
    if (!value)
        return {};
    // "name\0class\0": the class part.
    size_t nul = value->find('\0');
    if (nul == std::string::npos)
        return {};
    std::string_view rest = std::string_view(*value).substr(nul + 1);
    return std::string(rest.substr(0, rest.find('\0')));
}

uint32_t X11Desktop::WindowProcessId(WindowId w) {
    Impl &m = *d_;
    m.Current();
    if (!m.Live())
        return 0;
    // A child window carries no pid: the client window above it does.
    auto x = static_cast<xcb_window_t>(w);
    for (int depth = 0; x != 0 && x != m.root && depth < 64; ++depth) {
        const Facts *f = m.Get(x, Bit(kNetWmPid) | Bit(kClientMachine) | kTree);
        if (!f)
            return 0;
        auto pid = f->props[kNetWmPid].Items(XCB_ATOM_CARDINAL);
        if (!pid.empty()) {
            // A pid means something only on the host the program runs on.
            if (auto machine = f->props[kClientMachine].Text(XCB_ATOM_STRING)) {
                std::string_view host(machine->c_str()); // the property may carry a trailing NUL
                if (!SameText(ShortHost(host), ShortHost(m.hostName)))
                    return 0;
            }
            return pid.front();
        }
        x = f->treeParent;
    }
    return 0;
}

WindowKind X11Desktop::Kind(WindowId w) {
    Impl &m = *d_;
    m.Current();
    const Facts *f = m.Get(static_cast<xcb_window_t>(w), Bit(kWindowType) | Bit(kNetWmState));
    if (!f)
        return WindowKind::Normal;
    WindowKind kind = WindowKind::Normal;
    auto types = f->props[kWindowType].Items(XCB_ATOM_ATOM);
    if (!types.empty()) {
        xcb_atom_t t = types.front();
        if (t == m.typeDesktop)
            return WindowKind::Desktop;
        if (t == m.typeDock)
            return WindowKind::Dock;
        if (t != m.typeNormal && t != m.typeDialog)
            kind = WindowKind::Tool;
    }
    for (uint32_t s : f->props[kNetWmState].Items(XCB_ATOM_ATOM))
        if (s == m.skipTaskbar)
            kind = WindowKind::Tool;
    return kind;
}

bool X11Desktop::IsVisible(WindowId w) {
    Impl &m = *d_;
    m.Current();
    const Facts *f = m.Get(static_cast<xcb_window_t>(w), Bit(kWmState) | kAttributes);
    if (!f)
        return false;
    // A managed window is visible while normal or minimised, as a minimised window is elsewhere.
    auto state = f->props[kWmState].Items(m.wmStateAtom);
    if (!state.empty())
        return state.front() == NormalState || state.front() == IconicState;
    return f->mapState != XCB_MAP_STATE_UNMAPPED;
}

bool X11Desktop::IsEnabled(WindowId w) {
    return d_->Live() && w != 0;
}

WindowRect X11Desktop::Rect(WindowId w) {
    Impl &m = *d_;
    m.Current();
    const Facts *f = m.Get(static_cast<xcb_window_t>(w), kGeometry);
    return f ? f->rect : WindowRect{};
}

uint32_t X11Desktop::RequestsSent() {
    Impl &m = *d_;
    // A no-operation request's sequence number counts every request before it.
    return m.Live() ? xcb_no_operation(m.c).sequence - 1 : 0;
}

bool X11Desktop::TopLevelWindowWithTitleExists(std::string_view title) {
    Impl &m = *d_;
    m.Current();
    for (WindowId w : m.TopLevelWindows())
        if (SameText(m.Text(static_cast<xcb_window_t>(w)), title))
            return true;
    return false;
}

std::optional<uint64_t> X11Desktop::IdleMilliseconds() {
    Impl &m = *d_;
    if (m.snapshotDepth > 0)
        return m.idle;
    if (!m.inputEvents)
        return m.QueryIdle();
    m.Current();
    return m.Live() ? std::optional(IdleMillisecondsAt(m.notices, MonotonicMs())) : std::nullopt;
}

bool X11Desktop::InputByEvents() const {
    return d_->inputEvents;
}

bool X11Desktop::TakeInputChanges(InputChanges &changes) {
    Impl &m = *d_;
    if (!m.inputEvents)
        return false;
    if (m.Live())
        m.Drain();
    const double now = MonotonicMs();
    changes.IdleKnown = m.Live();
    changes.Changes.insert(changes.Changes.end(), m.inputChanges.begin(), m.inputChanges.end());
    m.inputChanges.clear();
    changes.CompleteToMs = now - static_cast<double>(kInputChangesLate.count());
    return true;
}

DesktopSight X11Desktop::Sight() {
    Impl &m = *d_;
    DesktopSight sight;
    sight.Front = !m.Live()          ? FrontSight::NoWindows
                  : m.waylandSession ? FrontSight::X11Only
                                     : FrontSight::Every;
    sight.IdleTime = m.Live() && (m.hasScreenSaver || m.inputEvents);
    return sight;
}

MouseButtons X11Desktop::ButtonsDown() {
    return SampleInput().Buttons;
}

InputSample X11Desktop::SampleInput() {
    Impl &m = *d_;
    InputSample sample;
    sample.IdleMilliseconds.reset();
    if (!m.Live())
        return sample;
    std::optional<xcb_screensaver_query_info_cookie_t> idleCookie;
    if (m.hasScreenSaver)
        idleCookie = xcb_screensaver_query_info(m.c, m.root);
    xcb_query_pointer_cookie_t pointerCookie = xcb_query_pointer(m.c, m.root);
    if (idleCookie) {
        Reply<xcb_screensaver_query_info_reply_t> r(
            xcb_screensaver_query_info_reply(m.c, *idleCookie, nullptr));
        if (r) {
            sample.IdleMilliseconds = r->ms_since_user_input;
            m.KeepSample(r->ms_since_user_input);
        }
    }
    Reply<xcb_query_pointer_reply_t> p(xcb_query_pointer_reply(m.c, pointerCookie, nullptr));
    if (p)
        sample.Buttons = ButtonsOf(p->mask);
    return sample;
}

} // namespace wd
