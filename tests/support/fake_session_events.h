// Session events for tests, delivered when a test says so.
#pragma once

#include "platform/desktop/session_events.h"

#include <functional>
#include <string>
#include <utility>

namespace wd {

// Test double: Emit* call the handlers as logind would, and it keeps the inhibitor's state the
// way the logind version does.
class FakeSessionEvents final : public SessionEvents {
public:
    bool Start(Handlers handlers) override {
        handlers_ = std::move(handlers);
        started = true;
        inhibitorHeld = available;
        return available;
    }
    std::string Description() const override { return available ? "fake" : "fake, unavailable"; }

    void EmitPrepareForShutdown(bool start) { Deliver(handlers_.prepareForShutdown, start); }
    void EmitPrepareForSleep(bool start) { Deliver(handlers_.prepareForSleep, start); }
    void EmitLock() {
        if (handlers_.lock)
            handlers_.lock();
    }
    void EmitUnlock() {
        if (handlers_.unlock)
            handlers_.unlock();
    }

    bool available = true;
    bool started = false;
    bool inhibitorHeld = false;

private:
    void Deliver(const std::function<void(bool)> &handler, bool start) {
        if (!start)
            inhibitorHeld = true;
        if (handler)
            handler(start);
        if (start)
            inhibitorHeld = false;
    }
    Handlers handlers_;
};

} // namespace wd
