// The wlroots source for the window in front against a compositor the test plays: the activated
// toplevel as of its last "done", windows closing, and a source that stops answering when the
// compositor says it is finished or goes away.
#include "platform/desktop/test_compositor.h"
#include "platform/desktop/wlroots_front.h"
#include "support/test_support.h"

#include <wlr-foreign-toplevel-management-unstable-v1-server-protocol.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace wd {
namespace {

using namespace std::chrono_literals;

bool Eventually(FrontSource &source, const std::function<bool()> &cond) {
    const auto end = std::chrono::steady_clock::now() + 5s;
    for (;;) {
        source.Update();
        if (cond())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(5ms);
    }
}

// A compositor offering the foreign-toplevel manager, whose toplevels the test makes.
class ToplevelCompositor {
public:
    explicit ToplevelCompositor(const std::string &socketPath) : compositor_(socketPath) {
        compositor_.Offer(&zwlr_foreign_toplevel_manager_v1_interface, 3, this, BindManager);
    }

    // A toplevel told to every manager bound; its index.
    size_t Add(const std::string &title, const std::string &appId, bool activated) {
        size_t index = 0;
        compositor_.Run([&] {
            index = toplevels_.size();
            toplevels_.push_back({title, appId, activated, {}});
            for (wl_resource *manager : managers_)
                Tell(manager, toplevels_.back());
        });
        return index;
    }
    // Changes the title and the activated state, each change followed by "done".
    void Set(size_t index, const std::string &title, bool activated) {
        compositor_.Run([&] {
            Toplevel &t = toplevels_[index];
            t.title = title;
            t.activated = activated;
            for (wl_resource *h : t.handles) {
                zwlr_foreign_toplevel_handle_v1_send_title(h, title.c_str());
                SendState(h, activated);
                zwlr_foreign_toplevel_handle_v1_send_done(h);
            }
        });
    }
    void Close(size_t index) {
        compositor_.Run([&] {
            for (wl_resource *h : toplevels_[index].handles)
                zwlr_foreign_toplevel_handle_v1_send_closed(h);
            toplevels_[index].handles.clear();
        });
    }
    void Finish() {
        compositor_.Run([&] {
            for (wl_resource *manager : managers_)
                zwlr_foreign_toplevel_manager_v1_send_finished(manager);
        });
    }
    void DropClients() { compositor_.DropClients(); }

private:
    struct Toplevel {
        std::string title, appId;
        bool activated = false;
        std::vector<wl_resource *> handles;
    };
    static void SendState(wl_resource *handle, bool activated) {
        wl_array states;
        wl_array_init(&states);
        if (activated)
            *static_cast<uint32_t *>(wl_array_add(&states, sizeof(uint32_t))) =
                ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
        zwlr_foreign_toplevel_handle_v1_send_state(handle, &states);
        wl_array_release(&states);
    }
    void Tell(wl_resource *manager, Toplevel &t) {
        wl_resource *h =
            wl_resource_create(wl_resource_get_client(manager), &zwlr_foreign_toplevel_handle_v1_interface,
                               wl_resource_get_version(manager), 0);
        // The source sends "destroy" only; the other requests are not ours to answer.
        static const struct zwlr_foreign_toplevel_handle_v1_interface impl = [] {
            struct zwlr_foreign_toplevel_handle_v1_interface i {};
            i.destroy = [](wl_client *, wl_resource *resource) { wl_resource_destroy(resource); };
            return i;
        }();
        wl_resource_set_implementation(h, &impl, nullptr, nullptr);
        zwlr_foreign_toplevel_manager_v1_send_toplevel(manager, h);
        zwlr_foreign_toplevel_handle_v1_send_title(h, t.title.c_str());
        zwlr_foreign_toplevel_handle_v1_send_app_id(h, t.appId.c_str());
        SendState(h, t.activated);
        zwlr_foreign_toplevel_handle_v1_send_done(h);
        t.handles.push_back(h);
    }
    static void BindManager(wl_client *client, void *data, uint32_t version, uint32_t id) {
        auto *self = static_cast<ToplevelCompositor *>(data);
        static const struct zwlr_foreign_toplevel_manager_v1_interface impl = {};
        wl_resource *r = wl_resource_create(client, &zwlr_foreign_toplevel_manager_v1_interface,
                                            static_cast<int>(version), id);
        wl_resource_set_implementation(r, &impl, nullptr, nullptr);
        self->managers_.push_back(r);
        for (Toplevel &t : self->toplevels_)
            self->Tell(r, t);
    }

    std::vector<Toplevel> toplevels_; // the compositor thread's
    std::vector<wl_resource *> managers_;
    test::TestCompositor compositor_; // stopped first: its thread reads the above
};

std::string FrontTitle(FrontSource &source) {
    const std::optional<SourceWindow> f = source.Front();
    return f ? f->Title : "(none)";
}

TEST(WlrootsFront, TheActivatedToplevelIsInFrontAndEveryShownOneIsKnown) {
    test::TempDir dir;
    const std::string socket = dir.File("wayland-test");
    ToplevelCompositor compositor(socket);
    const size_t drawing = compositor.Add("Pump.dwg - CAD", "Cad", true);
    std::unique_ptr<FrontSource> source = MakeWlrootsFrontSource(socket.c_str(), "");
    ASSERT_TRUE(source);

    // The windows there at the start are known at once.
    source->Update();
    EXPECT_TRUE(source->Answers());
    ASSERT_EQ(FrontTitle(*source), "Pump.dwg - CAD");
    const SourceWindow first = *source->Front();
    EXPECT_NE(first.Key, 0u);
    EXPECT_EQ(first.AppId, "Cad");
    EXPECT_EQ(first.Pid, 0u) << "no sway to tell the process";
    EXPECT_FALSE(first.X11);
    EXPECT_FALSE(source->TellsProcesses());
    // A sway socket nobody answers on tells no process either.
    std::unique_ptr<FrontSource> silentSway =
        MakeWlrootsFrontSource(socket.c_str(), dir.File("sway-ipc").c_str());
    ASSERT_TRUE(silentSway);
    silentSway->Update();
    EXPECT_EQ(silentSway->Front().value_or(SourceWindow{}).Pid, 0u);
    EXPECT_FALSE(silentSway->TellsProcesses());

    // Another window takes the focus; the first keeps its key.
    const size_t terminal = compositor.Add("Terminal", "foot", false);
    compositor.Set(drawing, "Pump.dwg - CAD", false);
    compositor.Set(terminal, "Terminal", true);
    ASSERT_TRUE(Eventually(*source, [&] { return FrontTitle(*source) == "Terminal"; }));
    std::vector<SourceWindow> all = source->Windows();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_TRUE(
        std::any_of(all.begin(), all.end(), [&](const SourceWindow &w) { return w.Key == first.Key; }));

    // A title change reaches the window in front.
    compositor.Set(terminal, "Terminal - make", true);
    ASSERT_TRUE(Eventually(*source, [&] { return FrontTitle(*source) == "Terminal - make"; }));

    // The focus leaves every window: none in front, the source still answers.
    compositor.Set(terminal, "Terminal - make", false);
    ASSERT_TRUE(Eventually(*source, [&] { return !source->Front(); }));
    EXPECT_TRUE(source->Answers());

    // A closed window is gone.
    compositor.Close(terminal);
    ASSERT_TRUE(Eventually(*source, [&] { return source->Windows().size() == 1; }));
    EXPECT_EQ(source->Windows()[0].Key, first.Key);
}

TEST(WlrootsFront, TheSourceStopsAnsweringWhenTheCompositorFinishesOrGoesAway) {
    struct Case {
        const char *name;
        bool finish; // else the connection breaks
    };
    for (const Case c : {Case{"Finished", true}, Case{"Gone", false}}) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string socket = dir.File("wayland-test");
        ToplevelCompositor compositor(socket);
        compositor.Add("Pump.dwg - CAD", "Cad", true);
        std::unique_ptr<FrontSource> source = MakeWlrootsFrontSource(socket.c_str(), "");
        ASSERT_TRUE(source);
        source->Update();
        ASSERT_TRUE(source->Answers());
        if (c.finish)
            compositor.Finish();
        else
            compositor.DropClients();
        EXPECT_TRUE(Eventually(*source, [&] { return !source->Answers(); }));
    }
}

TEST(WlrootsFront, NoSourceWithoutTheManagerOrACompositor) {
    test::TempDir dir;
    const std::string socket = dir.File("wayland-test");
    {
        test::TestCompositor bare(socket);
        EXPECT_EQ(MakeWlrootsFrontSource(socket.c_str(), ""), nullptr);
    }
    EXPECT_EQ(MakeWlrootsFrontSource(dir.File("none").c_str(), ""), nullptr);
}

} // namespace
} // namespace wd
