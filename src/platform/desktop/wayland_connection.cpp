#include "platform/desktop/wayland_connection.h"

#include <wayland-client.h>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace wd {

namespace {

void OnGlobal(void *data, wl_registry *, uint32_t name, const char *interface, uint32_t version) {
    static_cast<std::vector<WaylandConnection::Global> *>(data)->push_back({name, interface, version});
}

void OnGlobalRemove(void *data, wl_registry *, uint32_t name) {
    auto *globals = static_cast<std::vector<WaylandConnection::Global> *>(data);
    std::erase_if(*globals, [name](const WaylandConnection::Global &g) { return g.Name == name; });
}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

} // namespace

WaylandConnection::WaylandConnection(const char *display) {
    display_ = wl_display_connect(display);
    if (!display_)
        return;
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistryListener, &globals_);
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (!registry_ || wakeFd_ < 0 || !Roundtrip()) {
        if (registry_)
            wl_registry_destroy(registry_);
        registry_ = nullptr;
        wl_display_disconnect(display_);
        display_ = nullptr;
    }
}

WaylandConnection::~WaylandConnection() {
    StopReading();
    if (registry_)
        wl_registry_destroy(registry_);
    if (display_)
        wl_display_disconnect(display_);
    if (wakeFd_ >= 0)
        close(wakeFd_);
}

const WaylandConnection::Global *WaylandConnection::Find(std::string_view interface) const {
    for (const Global &g : globals_)
        if (g.Interface == interface)
            return &g;
    return nullptr;
}

void *WaylandConnection::Bind(const Global &global, const wl_interface *interface, uint32_t maxVersion) {
    return wl_registry_bind(registry_, global.Name, interface, std::min(global.Version, maxVersion));
}

bool WaylandConnection::Roundtrip() {
    if (!display_ || wl_display_roundtrip(display_) < 0) {
        lost_ = true;
        return false;
    }
    return true;
}

void WaylandConnection::StartReading() {
    if (display_ && !reader_.joinable())
        reader_ = std::thread(&WaylandConnection::Read, this);
}

void WaylandConnection::StopReading() {
    if (!reader_.joinable())
        return;
    const uint64_t one = 1;
    if (write(wakeFd_, &one, sizeof one) < 0) {
        // The eventfd cannot be full with one write; nothing else can fail here.
    }
    reader_.join();
}

void WaylandConnection::Read() {
    const int fd = wl_display_get_fd(display_);
    for (;;) {
        while (wl_display_prepare_read(display_) != 0)
            if (wl_display_dispatch_pending(display_) < 0) {
                lost_ = true;
                return;
            }
        if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display_);
            lost_ = true;
            return;
        }
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            wl_display_cancel_read(display_);
            if (errno == EINTR)
                continue;
            lost_ = true;
            return;
        }
        if (fds[1].revents) {
            wl_display_cancel_read(display_);
            return;
        }
        if (fds[0].revents & POLLIN) {
            if (wl_display_read_events(display_) < 0) {
                lost_ = true;
                return;
            }
        } else {
            wl_display_cancel_read(display_);
            if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
                lost_ = true;
                return;
            }
        }
        if (wl_display_dispatch_pending(display_) < 0) {
            lost_ = true;
            return;
        }
    }
}

} // namespace wd
