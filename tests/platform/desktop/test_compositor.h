// A Wayland compositor the platform tests play, on a thread of its own: it listens on a socket of
// the test's, offers the globals a test adds, and runs the test's steps on its thread.
#pragma once

#include <wayland-server.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wd::test {

class TestCompositor {
public:
    explicit TestCompositor(const std::string &socketPath);
    ~TestCompositor();
    TestCompositor(const TestCompositor &) = delete;
    TestCompositor &operator=(const TestCompositor &) = delete;

    // Offers a global; before the first client connects.
    void Offer(const wl_interface *interface, int version, void *data, wl_global_bind_func_t bind);
    // Runs fn on the compositor's thread and waits for it.
    void Run(const std::function<void()> &fn);
    // Breaks every client's connection.
    void DropClients();

private:
    void RunQueued();

    wl_display *display_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::function<void()>> queued_;
};

} // namespace wd::test
