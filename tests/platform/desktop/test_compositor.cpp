/*
 * Runs a Wayland display on its own thread, listening on the given socket path. Other threads
 * reach the display only through Run, which queues a function for the loop to call between
 * dispatches and blocks until it has run. Offer and DropClients both go through Run. The
 * destructor stops and joins the loop before destroying clients and the display.
 */
#include "platform/desktop/test_compositor.h"

#include <gtest/gtest.h>

#include <future>
#include <sys/socket.h>
#include <sys/un.h>

namespace wd::test {

TestCompositor::TestCompositor(const std::string &socketPath) {
    display_ = wl_display_create();
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    socketPath.copy(addr.sun_path, sizeof addr.sun_path - 1);
    if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || listen(fd, 8) != 0 ||
        wl_display_add_socket_fd(display_, fd) != 0)
        ADD_FAILURE() << "cannot listen on " << socketPath;
    thread_ = std::thread([this] {
        wl_event_loop *loop = wl_display_get_event_loop(display_);
        while (!stop_) {
            RunQueued();
            // Dispatch waits at most 10 ms, so queued functions and stop_ are checked at least
            // that often.
            wl_event_loop_dispatch(loop, 10);
            wl_display_flush_clients(display_);
        }
    });
}

TestCompositor::~TestCompositor() {
    stop_ = true;
    // Joining first means the loop thread no longer touches display_ when clients and the display
    // are destroyed.
    thread_.join();
    wl_display_destroy_clients(display_);
    wl_display_destroy(display_);
}

void TestCompositor::Offer(const wl_interface *interface, int version, void *data,
                           wl_global_bind_func_t bind) {
    // Capturing by reference holds up because Run does not return until the function has run on
    // the loop thread.
    Run([&] { wl_global_create(display_, interface, version, data, bind); });
}

void TestCompositor::Run(const std::function<void()> &fn) {
    std::promise<void> done;
    {
        std::lock_guard lock(mutex_);
        // done lives on the caller's stack; this is sound only because the caller waits below
        // until set_value has run.
        queued_.push_back([&] {
            fn();
            done.set_value();
        });
    }
    done.get_future().wait();
}

void TestCompositor::DropClients() {
    Run([&] { wl_display_destroy_clients(display_); });
}

void TestCompositor::RunQueued() {
    std::vector<std::function<void()>> run;
    {
        std::lock_guard lock(mutex_);
        // Swapping under the lock and running outside it lets other threads queue more work while
        // these functions run.
        run.swap(queued_);
    }
    for (auto &fn : run)
        fn();
}

} // namespace wd::test
