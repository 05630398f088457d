// A connection of our own to the Wayland compositor, read on a thread of its own: the protocol
// objects' events are dispatched there as they come, whatever the timer's main thread does.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_interface;

namespace wd {

class WaylandConnection {
public:
    // A global the compositor offers.
    struct Global {
        uint32_t Name = 0;
        std::string Interface;
        uint32_t Version = 0;
    };

    // Connects to the compositor named by WAYLAND_DISPLAY (or to display, when given) and learns
    // its globals. Ok() is false when no compositor answers.
    explicit WaylandConnection(const char *display = nullptr);
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection &) = delete;
    WaylandConnection &operator=(const WaylandConnection &) = delete;

    bool Ok() const { return display_ != nullptr; }
    wl_display *Display() const { return display_; }
    // The global of that interface, nullptr when the compositor offers none.
    const Global *Find(std::string_view interface) const;
    // Binds the global at the lower of its version and maxVersion.
    void *Bind(const Global &global, const wl_interface *interface, uint32_t maxVersion);
    // Sends what was asked and waits until the compositor has answered it; false when it failed.
    // Only before StartReading.
    bool Roundtrip();

    // Starts the thread that reads and dispatches the events; protocol objects' handlers run
    // there from now on.
    void StartReading();
    // Ends the thread; the handlers run no more. Destroy the protocol objects after this.
    void StopReading();
    // The compositor went away or broke the connection.
    bool Lost() const { return lost_.load(); }

private:
    void Read();

    wl_display *display_ = nullptr;
    wl_registry *registry_ = nullptr;
    std::vector<Global> globals_;
    std::atomic<bool> lost_{false};
    int wakeFd_ = -1; // an eventfd that ends the reading thread's wait
    std::thread reader_;
};

} // namespace wd
