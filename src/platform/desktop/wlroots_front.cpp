#include "platform/desktop/wlroots_front.h"

#include "platform/desktop/sway_ipc.h"
#include "platform/desktop/wayland_connection.h"
#include "platform/time/clock.h"

#include <wayland-client.h>
#include <wlr-foreign-toplevel-management-unstable-v1-client-protocol.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>

namespace wd {

namespace {

class WlrootsFrontSource final : public FrontSource {
public:
    WlrootsFrontSource(std::unique_ptr<WaylandConnection> connection, std::string swaySocket);
    ~WlrootsFrontSource() override;

    bool Listen();
    void Update() override;
    bool Answers() override { return !connection_->Lost() && !finished_; }
    bool TellsProcesses() override { return treeAnswers_; }
    std::optional<SourceWindow> Front() override;
    std::vector<SourceWindow> Windows() override;

private:
    // A toplevel as its handle's events tell it; the listener gets it as its data.
    struct Toplevel {
        WlrootsFrontSource *source = nullptr;
        zwlr_foreign_toplevel_handle_v1 *handle = nullptr;
        uint64_t key = 0;
        std::string title, appId; // as of the last "done"
        bool activated = false;
        std::string nextTitle, nextAppId; // what came since
        bool nextActivated = false;
        bool shown = false; // a "done" came
    };
    // What sway's tree told of a toplevel.
    struct Resolved {
        uint32_t pid = 0;
        bool x11 = false;
        uint32_t x11Id = 0;
    };

    static void OnToplevel(void *data, zwlr_foreign_toplevel_manager_v1 *,
                           zwlr_foreign_toplevel_handle_v1 *handle);
    static void OnFinished(void *data, zwlr_foreign_toplevel_manager_v1 *);
    static void OnTitle(void *data, zwlr_foreign_toplevel_handle_v1 *, const char *title);
    static void OnAppId(void *data, zwlr_foreign_toplevel_handle_v1 *, const char *appId);
    static void OnOutput(void *, zwlr_foreign_toplevel_handle_v1 *, wl_output *) {}
    static void OnState(void *data, zwlr_foreign_toplevel_handle_v1 *, wl_array *state);
    static void OnDone(void *data, zwlr_foreign_toplevel_handle_v1 *);
    static void OnClosed(void *data, zwlr_foreign_toplevel_handle_v1 *);
    static void OnParent(void *, zwlr_foreign_toplevel_handle_v1 *, zwlr_foreign_toplevel_handle_v1 *) {}
    static constexpr zwlr_foreign_toplevel_manager_v1_listener kManagerListener = {OnToplevel, OnFinished};
    static constexpr zwlr_foreign_toplevel_handle_v1_listener kHandleListener = {
        OnTitle, OnAppId, OnOutput, OnOutput, OnState, OnDone, OnClosed, OnParent};

    SourceWindow WindowOf(const Toplevel &t) const;

    std::unique_ptr<WaylandConnection> connection_;
    std::string swaySocket_;
    zwlr_foreign_toplevel_manager_v1 *manager_ = nullptr;
    std::atomic<bool> finished_{false}; // the compositor tells no more

    std::mutex mutex_; // guards what the reading thread writes: toplevels_, nextKey_, changes_
    std::map<uint64_t, std::unique_ptr<Toplevel>> toplevels_;
    uint64_t nextKey_ = 1;
    uint64_t changes_ = 0; // counts the "done" and "closed" events

    // The main thread's picture as of the last Update.
    std::vector<Toplevel> seen_;
    uint64_t seenChanges_ = 0;
    static constexpr int kTries = 5;
    static constexpr double kRetryMs = 1000;
    int triesLeft_ = 0;        // asks left for a window in front the tree did not tell of
    double askedAtMs_ = -1e9;  // when the tree was last asked
    bool treeAnswers_ = false; // sway's tree answered when last asked
    std::map<uint64_t, Resolved> resolved_;
};

WlrootsFrontSource::WlrootsFrontSource(std::unique_ptr<WaylandConnection> connection, std::string swaySocket)
    : connection_(std::move(connection)), swaySocket_(std::move(swaySocket)) {}

WlrootsFrontSource::~WlrootsFrontSource() {
    connection_->StopReading();
    for (auto &[key, t] : toplevels_)
        zwlr_foreign_toplevel_handle_v1_destroy(t->handle);
    if (manager_)
        zwlr_foreign_toplevel_manager_v1_destroy(manager_);
}

bool WlrootsFrontSource::Listen() {
    const WaylandConnection::Global *g = connection_->Find(zwlr_foreign_toplevel_manager_v1_interface.name);
    if (!g)
        return false;
    manager_ = static_cast<zwlr_foreign_toplevel_manager_v1 *>(
        connection_->Bind(*g, &zwlr_foreign_toplevel_manager_v1_interface, 3));
    zwlr_foreign_toplevel_manager_v1_add_listener(manager_, &kManagerListener, this);
    // The windows there are now, before the thread takes over.
    if (!connection_->Roundtrip() || !connection_->Roundtrip())
        return false;
    connection_->StartReading();
    return true;
}

void WlrootsFrontSource::OnToplevel(void *data, zwlr_foreign_toplevel_manager_v1 *,
                                    zwlr_foreign_toplevel_handle_v1 *handle) {
    auto *self = static_cast<WlrootsFrontSource *>(data);
    auto t = std::make_unique<Toplevel>();
    t->source = self;
    t->handle = handle;
    std::lock_guard lock(self->mutex_);
    t->key = self->nextKey_++;
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kHandleListener, t.get());
    self->toplevels_[t->key] = std::move(t);
}

void WlrootsFrontSource::OnFinished(void *data, zwlr_foreign_toplevel_manager_v1 *) {
    // The compositor tells no more: the source no longer answers.
    static_cast<WlrootsFrontSource *>(data)->finished_ = true;
}

void WlrootsFrontSource::OnTitle(void *data, zwlr_foreign_toplevel_handle_v1 *, const char *title) {
    auto *t = static_cast<Toplevel *>(data);
    std::lock_guard lock(t->source->mutex_);
    t->nextTitle = title ? title : "";
}

void WlrootsFrontSource::OnAppId(void *data, zwlr_foreign_toplevel_handle_v1 *, const char *appId) {
    auto *t = static_cast<Toplevel *>(data);
    std::lock_guard lock(t->source->mutex_);
    t->nextAppId = appId ? appId : "";
}

void WlrootsFrontSource::OnState(void *data, zwlr_foreign_toplevel_handle_v1 *, wl_array *state) {
    auto *t = static_cast<Toplevel *>(data);
    bool activated = false;
    const auto *states = static_cast<const uint32_t *>(state->data);
    for (size_t i = 0; i < state->size / sizeof(uint32_t); ++i)
        activated = activated || states[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
    std::lock_guard lock(t->source->mutex_);
    t->nextActivated = activated;
}

void WlrootsFrontSource::OnDone(void *data, zwlr_foreign_toplevel_handle_v1 *) {
    auto *t = static_cast<Toplevel *>(data);
    std::lock_guard lock(t->source->mutex_);
    t->title = t->nextTitle;
    t->appId = t->nextAppId;
    t->activated = t->nextActivated;
    t->shown = true;
    ++t->source->changes_;
}

void WlrootsFrontSource::OnClosed(void *data, zwlr_foreign_toplevel_handle_v1 *handle) {
    auto *t = static_cast<Toplevel *>(data);
    WlrootsFrontSource *self = t->source;
    std::lock_guard lock(self->mutex_);
    ++self->changes_;
    self->toplevels_.erase(t->key);
    zwlr_foreign_toplevel_handle_v1_destroy(handle);
}

void WlrootsFrontSource::Update() {
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        if (changes_ != seenChanges_) {
            changed = true;
            seenChanges_ = changes_;
            seen_.clear();
            for (const auto &[key, t] : toplevels_)
                if (t->shown) {
                    Toplevel copy;
                    copy.key = key;
                    copy.title = t->title;
                    copy.appId = t->appId;
                    copy.activated = t->activated;
                    seen_.push_back(std::move(copy));
                }
        }
    }
    if (changed) {
        std::erase_if(resolved_, [this](const auto &r) {
            return std::none_of(seen_.begin(), seen_.end(),
                                [&](const Toplevel &t) { return t.key == r.first; });
        });
        triesLeft_ = kTries;
    }
    // Windows sway's tree has not told of yet. The tree is asked at each change and, while the
    // window in front is one of them (sway's tree may lag its protocol events), a few times
    // more; the process of a window never changes.
    const bool unresolved = std::any_of(seen_.begin(), seen_.end(),
                                        [this](const Toplevel &t) { return !resolved_.contains(t.key); });
    const std::optional<SourceWindow> front = Front();
    const bool frontUnresolved = front && !resolved_.contains(front->Key);
    const double now = MonotonicMs();
    if (swaySocket_.empty() || !unresolved)
        return;
    if (!changed && !(frontUnresolved && triesLeft_ > 0 && now - askedAtMs_ >= kRetryMs))
        return;
    if (!changed)
        --triesLeft_;
    askedAtMs_ = now;
    const std::optional<std::string> tree = SwayGetTree(swaySocket_);
    treeAnswers_ = tree.has_value();
    if (!tree)
        return;
    const std::vector<SwayView> views = SwayViewsOfTree(*tree);
    for (const Toplevel &t : seen_) {
        if (resolved_.contains(t.key))
            continue;
        if (const std::optional<SwayView> v = MatchSwayView(views, t.title, t.appId, t.activated))
            resolved_[t.key] = Resolved{v->Pid, v->X11, v->X11Id};
    }
}

SourceWindow WlrootsFrontSource::WindowOf(const Toplevel &t) const {
    SourceWindow w;
    w.Key = t.key;
    w.Title = t.title;
    w.AppId = t.appId;
    if (const auto it = resolved_.find(t.key); it != resolved_.end()) {
        w.Pid = it->second.pid;
        w.X11 = it->second.x11;
        w.X11Id = it->second.x11Id;
    }
    return w;
}

std::optional<SourceWindow> WlrootsFrontSource::Front() {
    for (const Toplevel &t : seen_)
        if (t.activated)
            return WindowOf(t);
    return std::nullopt;
}

std::vector<SourceWindow> WlrootsFrontSource::Windows() {
    std::vector<SourceWindow> out;
    for (const Toplevel &t : seen_)
        out.push_back(WindowOf(t));
    return out;
}

} // namespace

std::unique_ptr<FrontSource> MakeWlrootsFrontSource(const char *display, const char *swaySocket) {
    auto connection = std::make_unique<WaylandConnection>(display);
    if (!connection->Ok())
        return nullptr;
    if (!swaySocket)
        swaySocket = std::getenv("SWAYSOCK");
    auto source = std::make_unique<WlrootsFrontSource>(std::move(connection), swaySocket ? swaySocket : "");
    if (!source->Listen())
        return nullptr;
    return source;
}

} // namespace wd
