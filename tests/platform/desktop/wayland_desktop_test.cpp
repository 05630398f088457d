// The Wayland session's desktop: which window is in front when the desktop's source tells it,
// what native windows answer, and where idle time comes from; and which desktop a session is.
#include "platform/desktop/session_desktop.h"
#include "platform/desktop/wayland_desktop.h"
#include "support/fake_desktop.h"

#include <gtest/gtest.h>

namespace wd {
namespace {

struct ScriptedFront : FrontSource {
    bool answers = true;
    std::optional<SourceWindow> front;
    int updates = 0;
    void Update() override { ++updates; }
    bool Answers() override { return answers; }
    std::optional<SourceWindow> Front() override { return front; }
    std::string advice;
    std::string Advice() override { return advice; }
};

struct ScriptedIdle : IdleSource {
    std::optional<uint64_t> ms;
    std::optional<uint64_t> IdleMilliseconds() override { return ms; }
};

struct Parts {
    FakeDesktop *x11 = nullptr;
    ScriptedFront *front = nullptr;
    ScriptedIdle *idle = nullptr;
    std::unique_ptr<WaylandDesktop> desktop;
};

Parts MakeParts(bool withFront, bool withIdle) {
    Parts p;
    auto x11 = std::make_unique<FakeDesktop>();
    p.x11 = x11.get();
    std::unique_ptr<ScriptedFront> front;
    std::unique_ptr<ScriptedIdle> idle;
    if (withFront) {
        front = std::make_unique<ScriptedFront>();
        p.front = front.get();
    }
    if (withIdle) {
        idle = std::make_unique<ScriptedIdle>();
        p.idle = idle.get();
    }
    p.desktop = std::make_unique<WaylandDesktop>(std::move(x11), std::move(front), std::move(idle));
    return p;
}

TEST(WaylandDesktop, TheWindowInFrontIsTheSourcesAndANativeOneAnswersForItself) {
    Parts p = MakeParts(true, true);
    const WindowId drawing = p.x11->AddWindow(40, "Pump.dwg - CAD", "Cad");
    p.x11->SetForeground(drawing);

    // An Xwayland window in front without its X id: the one Xwayland's manager made active.
    p.front->front = SourceWindow{7, "Pump.dwg - CAD", "Cad", 40, true, 0};
    EXPECT_EQ(p.desktop->ForegroundWindow(), drawing);

    // A native window: an id of its own, with its title, app id and process.
    p.front->front = SourceWindow{9, "Terminal", "org.example.Term", 77, false, 0};
    const WindowId native = p.desktop->ForegroundWindow();
    EXPECT_TRUE(IsNativeWindowId(native));
    EXPECT_EQ(p.desktop->WindowText(native), "Terminal");
    EXPECT_EQ(p.desktop->ClassName(native), "org.example.Term");
    EXPECT_EQ(p.desktop->WindowProcessId(native), 77u);
    EXPECT_EQ(p.desktop->Kind(native), WindowKind::Normal);
    EXPECT_EQ(p.desktop->Parent(native), 0u);
    EXPECT_TRUE(p.desktop->Children(native).empty());
    const std::vector<WindowId> tops = p.desktop->TopLevelWindows();
    EXPECT_NE(std::find(tops.begin(), tops.end(), native), tops.end());
    EXPECT_NE(std::find(tops.begin(), tops.end(), drawing), tops.end());
    EXPECT_TRUE(p.desktop->TopLevelWindowWithTitleExists("TERMINAL"));
    EXPECT_EQ(p.desktop->Sight().Front, FrontSight::Every);

    // No window in front, although Xwayland still names the drawing.
    p.front->front.reset();
    EXPECT_EQ(p.desktop->ForegroundWindow(), 0u);
    EXPECT_TRUE(p.desktop->WindowText(native).empty()) << "a window the source forgot is gone";
}

TEST(WaylandDesktop, ASnapshotHoldsThePictureAndASilentSourceLeavesXwaylandsView) {
    Parts p = MakeParts(true, false);
    const WindowId drawing = p.x11->AddWindow(40, "Pump.dwg - CAD", "Cad");
    p.x11->SetForeground(drawing);
    p.x11->SetSight({FrontSight::X11Only, true});
    p.front->front = SourceWindow{9, "Terminal", "term", 77, false, 0};
    p.front->advice = "Log out and in once.";
    EXPECT_EQ(p.desktop->FrontAdvice(), "") << "a source that answers needs no advice";
    {
        DesktopSnapshot snap(*p.desktop);
        const WindowId native = p.desktop->ForegroundWindow();
        p.front->front.reset();
        EXPECT_EQ(p.desktop->ForegroundWindow(), native) << "one moment per snapshot";
        EXPECT_EQ(p.desktop->WindowText(native), "Terminal");
    }
    EXPECT_EQ(p.desktop->ForegroundWindow(), 0u);

    p.front->answers = false;
    EXPECT_EQ(p.desktop->ForegroundWindow(), drawing);
    EXPECT_EQ(p.desktop->Sight().Front, FrontSight::X11Only);
    EXPECT_EQ(p.desktop->FrontAdvice(), "Log out and in once.");
}

TEST(WaylandDesktop, IdleTimeComesFromTheIdleSourceAndIsUnknownWithoutOne) {
    struct Case {
        bool withIdle;
        std::optional<uint64_t> sourceMs, x11Ms, expected;
        bool sightIdle;
    };
    const Case cases[] = {
        {true, 1500, std::nullopt, 1500, true},
        {true, std::nullopt, 0, std::nullopt, false}, // a silent source never reads as input now
        {false, std::nullopt, std::nullopt, std::nullopt, false},
        {false, std::nullopt, 300, 300, true},
    };
    for (const Case &c : cases) {
        Parts p = MakeParts(true, c.withIdle);
        if (p.idle)
            p.idle->ms = c.sourceMs;
        p.x11->SetIdleMilliseconds(c.x11Ms);
        p.x11->SetSight({FrontSight::X11Only, c.x11Ms.has_value()});
        p.x11->SetButtons({true, false, false});
        EXPECT_EQ(p.desktop->IdleMilliseconds(), c.expected);
        const InputSample s = p.desktop->SampleInput();
        EXPECT_EQ(s.IdleMilliseconds, c.expected);
        EXPECT_TRUE(s.Buttons.Left);
        EXPECT_EQ(p.desktop->Sight().IdleTime, c.sightIdle);
    }
}

TEST(SessionDesktop, TheSessionsVariablesNameTheDesktop) {
    struct Case {
        const char *type, *current, *wayland;
        SessionDesktop expected;
    };
    const Case cases[] = {
        {"x11", "GNOME", nullptr, SessionDesktop::X11},
        {nullptr, nullptr, nullptr, SessionDesktop::X11},
        {"wayland", "GNOME", "wayland-0", SessionDesktop::Gnome},
        {"wayland", "ubuntu:GNOME", nullptr, SessionDesktop::Gnome},
        {nullptr, "KDE", "wayland-0", SessionDesktop::Plasma},
        {"wayland", "sway", "wayland-1", SessionDesktop::OtherWayland},
        {"wayland", nullptr, nullptr, SessionDesktop::OtherWayland},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DesktopOfSession(c.type, c.current, c.wayland), c.expected)
            << (c.type ? c.type : "-") << " " << (c.current ? c.current : "-");
}

} // namespace
} // namespace wd
