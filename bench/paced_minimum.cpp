// The least a timer of this design must ask the X server, at the design's pace: idle time and
// pointer buttons every 100 ms (asked together, one round trip; the buttons alone where the server
// has no MIT-SCREEN-SAVER, as on Xwayland), and every second the active window, then its title and
// process id (asked together). Runs until it is ended; the cost
// benchmark (timer_cost.sh) measures its CPU time beside the timer's.
//
//   paced_minimum
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

xcb_atom_t Intern(xcb_connection_t *c, const char *name) {
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t atom = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return atom;
}

void AddMs(timespec &t, long ms) {
    t.tv_nsec += ms * 1000000L;
    while (t.tv_nsec >= 1000000000L) {
        t.tv_nsec -= 1000000000L;
        ++t.tv_sec;
    }
}

} // namespace

int main() {
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "paced_minimum: cannot open display\n");
        return 1;
    }
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t active = Intern(c, "_NET_ACTIVE_WINDOW");
    const xcb_atom_t name = Intern(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = Intern(c, "UTF8_STRING");
    const xcb_atom_t pid = Intern(c, "_NET_WM_PID");
    const xcb_query_extension_reply_t *saver = xcb_get_extension_data(c, &xcb_screensaver_id);
    const bool hasIdle = saver && saver->present;

    unsigned long sink = 0; // keeps the answers used
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (int step = 0; !xcb_connection_has_error(c); ++step) {
        xcb_screensaver_query_info_cookie_t idle{};
        if (hasIdle)
            idle = xcb_screensaver_query_info(c, root);
        auto pointer = xcb_query_pointer(c, root);
        if (auto *r = hasIdle ? xcb_screensaver_query_info_reply(c, idle, nullptr) : nullptr) {
            sink += r->ms_since_user_input;
            std::free(r);
        }
        if (auto *r = xcb_query_pointer_reply(c, pointer, nullptr)) {
            sink += r->mask;
            std::free(r);
        }
        if (step % 10 == 0) {
            xcb_window_t w = 0;
            if (auto *r = xcb_get_property_reply(
                    c, xcb_get_property(c, 0, root, active, XCB_ATOM_WINDOW, 0, 1), nullptr)) {
                if (xcb_get_property_value_length(r) >= 4)
                    std::memcpy(&w, xcb_get_property_value(r), 4);
                std::free(r);
            }
            if (w != 0) {
                auto title = xcb_get_property(c, 0, w, name, utf8, 0, 65536);
                auto process = xcb_get_property(c, 0, w, pid, XCB_ATOM_CARDINAL, 0, 1);
                if (auto *r = xcb_get_property_reply(c, title, nullptr)) {
                    sink += static_cast<unsigned long>(xcb_get_property_value_length(r));
                    std::free(r);
                }
                if (auto *r = xcb_get_property_reply(c, process, nullptr)) {
                    sink += static_cast<unsigned long>(xcb_get_property_value_length(r));
                    std::free(r);
                }
            }
        }
        AddMs(next, 100);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) != 0) {
        }
    }
    xcb_disconnect(c);
    std::fprintf(stderr, "paced_minimum: connection ended (%lu)\n", sink);
    return 0;
}
