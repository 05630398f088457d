// The Wayland session's desktop: which window is in front when the desktop's source tells it,
// what native windows answer, and where idle time comes from; and which desktop a session is.
#include "platform/desktop/input_changes.h"
#include "platform/desktop/session_desktop.h"
#include "platform/desktop/wayland_desktop.h"
#include "support/fake_desktop.h"

#include <gtest/gtest.h>

namespace wd {
namespace {

struct ScriptedFront : FrontSource {
    bool answers = true;
    std::optional<SourceWindow> front;
    std::vector<SourceWindow> behind; // the windows not in front
    bool tellsProcesses = false;
    int updates = 0;
    void Update() override { ++updates; }
    bool Answers() override { return answers; }
    bool TellsProcesses() override { return tellsProcesses; }
    std::optional<SourceWindow> Front() override { return front; }
    std::vector<SourceWindow> Windows() override {
        std::vector<SourceWindow> all = behind;
        if (front)
            all.push_back(*front);
        return all;
    }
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
    FakeProcessSource *processes = nullptr;
    std::vector<std::string> notes;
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

// With the running processes, and the notes the timer's log would get.
std::unique_ptr<Parts> MakeMatchingParts() {
    auto p = std::make_unique<Parts>();
    Parts *raw = p.get();
    auto x11 = std::make_unique<FakeDesktop>();
    auto front = std::make_unique<ScriptedFront>();
    auto processes = std::make_unique<FakeProcessSource>();
    raw->x11 = x11.get();
    raw->front = front.get();
    raw->processes = processes.get();
    raw->desktop =
        std::make_unique<WaylandDesktop>(std::move(x11), std::move(front), nullptr, std::move(processes),
                                         [raw](const std::string &text) { raw->notes.push_back(text); });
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

// A source that tells no process and no Xwayland window: a window of no process whose title is
// that of the window Xwayland made active is that X11 window; any other stays native.
TEST(WaylandDesktop, AWindowOfNoProcessIsXwaylandsActiveOneWhenTheTitlesAgree) {
    struct Case {
        const char *name;
        SourceWindow front;
        bool x11Active; // Xwayland names the drawing active
        bool isDrawing;
    };
    const Case cases[] = {
        {"SameTitle", {7, "Pump.dwg - CAD", "Cad", 0, false, 0}, true, true},
        {"OtherTitle", {7, "Terminal", "term", 0, false, 0}, true, false},
        {"NoneActive", {7, "Pump.dwg - CAD", "Cad", 0, false, 0}, false, false},
        {"ProcessKnown", {7, "Pump.dwg - CAD", "cad", 41, false, 0}, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Parts p = MakeParts(true, true);
        const WindowId drawing = p.x11->AddWindow(40, "Pump.dwg - CAD", "Cad");
        p.x11->SetForeground(c.x11Active ? drawing : 0);
        p.front->front = c.front;
        const WindowId front = p.desktop->ForegroundWindow();
        EXPECT_EQ(front == drawing, c.isDrawing);
        EXPECT_EQ(IsNativeWindowId(front), !c.isDrawing);
        const std::vector<WindowId> tops = p.desktop->TopLevelWindows();
        EXPECT_EQ(std::count_if(tops.begin(), tops.end(), [](WindowId w) { return IsNativeWindowId(w); }),
                  c.isDrawing ? 0 : 1);
    }
}

// A native window whose source tells no process is the one running process its app id names:
// in front, among the windows listed and as that process's window; none or several: no process,
// said once.
TEST(WaylandDesktop, ANativeWindowOfNoProcessIsTheOneProcessItsAppIdNames) {
    std::unique_ptr<Parts> p = MakeMatchingParts();
    p->processes->Add(30, "librecad.exe");
    p->processes->Add(40, "foot.exe");
    p->processes->Add(41, "foot.exe");
    p->front->front = SourceWindow{7, "plan.dxf - LibreCAD", "librecad", 0, false, 0};
    p->front->behind = {SourceWindow{8, "Terminal", "foot", 0, false, 0},
                        SourceWindow{9, "Browser", "org.example.Browser", 0, false, 0}};
    const WindowId cad = p->desktop->ForegroundWindow();
    ASSERT_TRUE(IsNativeWindowId(cad));
    EXPECT_EQ(p->desktop->WindowProcessId(cad), 30u);
    const std::vector<WindowId> tops = p->desktop->TopLevelWindows();
    EXPECT_EQ(std::count_if(tops.begin(), tops.end(),
                            [&](WindowId w) { return p->desktop->WindowProcessId(w) == 30; }),
              1)
        << "the window is the process's own";
    EXPECT_EQ(p->desktop->WindowProcessId(WaylandDesktop::NativeId(8)), 0u) << "two foot processes";
    EXPECT_EQ(p->desktop->WindowProcessId(WaylandDesktop::NativeId(9)), 0u) << "no such program";
    ASSERT_EQ(p->notes.size(), 2u);
    EXPECT_NE(p->notes[0].find("\"foot\" names several running programs (processes 40, 41)"),
              std::string::npos)
        << p->notes[0];
    EXPECT_NE(p->notes[1].find("\"org.example.Browser\" names none"), std::string::npos) << p->notes[1];

    // Asked again, nothing new is said and /proc is not read again for the same windows.
    p->processes->Remove(30);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p->desktop->WindowProcessId(cad), 30u) << "a window's process does not change";
    EXPECT_EQ(p->notes.size(), 2u);

    // One foot process is left: the terminal is looked at again when it comes to the front.
    p->processes->Remove(41);
    EXPECT_EQ(p->desktop->WindowProcessId(WaylandDesktop::NativeId(8)), 0u);
    p->front->front = p->front->behind[0];
    p->front->behind = {SourceWindow{7, "plan.dxf - LibreCAD", "librecad", 0, false, 0}};
    const WindowId terminal = p->desktop->ForegroundWindow();
    EXPECT_EQ(terminal, WaylandDesktop::NativeId(8));
    EXPECT_EQ(p->desktop->WindowProcessId(terminal), 40u);
    EXPECT_EQ(p->notes.size(), 2u);
}

// A source that cannot tell Xwayland windows apart lists them as native ones: such a window is
// left to X11Desktop, given no process and nothing said; a process the source tells stands, and
// a source that tells processes (sway's IPC) is not second-guessed for a window it has not told
// of yet.
TEST(WaylandDesktop, AnXwaylandWindowOrAToldProcessIsNotMatchedByAppId) {
    std::unique_ptr<Parts> p = MakeMatchingParts();
    p->processes->Add(40, "acad.exe");
    p->processes->Add(30, "librecad.exe");
    p->processes->Add(50, "foot.exe");
    p->x11->AddWindow(40, "Pump.dwg - CAD", "acad.exe");
    p->front->front = SourceWindow{7, "plan.dxf - LibreCAD", "librecad", 77, false, 0};
    p->front->behind = {SourceWindow{8, "Pump.dwg - CAD", "acad.exe", 0, false, 0}};
    EXPECT_EQ(p->desktop->WindowProcessId(p->desktop->ForegroundWindow()), 77u);
    EXPECT_EQ(p->desktop->WindowProcessId(WaylandDesktop::NativeId(8)), 0u);

    p->front->tellsProcesses = true;
    p->front->behind.push_back(SourceWindow{9, "Terminal", "foot", 0, false, 0});
    p->front->behind.push_back(SourceWindow{10, "Browser", "browser", 0, false, 0});
    EXPECT_EQ(p->desktop->WindowProcessId(WaylandDesktop::NativeId(9)), 0u);
    EXPECT_EQ(p->desktop->WindowProcessId(WaylandDesktop::NativeId(10)), 0u);
    EXPECT_TRUE(p->notes.empty());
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

// An idle source told by notices and Xwayland telling buttons by events: the desktop hands over
// the source's stops and inputs again and Xwayland's buttons, not Xwayland's own idle changes
// (which count X11 input only), complete as far as both are. A source that cannot tell now makes
// the idle time unknown; one that can only be asked leaves the sampler to ask.
TEST(WaylandDesktop, InputChangesComeFromTheIdleSourceAndXwaylandsButtons) {
    struct ToldIdle : IdleSource {
        bool tells = true, known = true;
        std::vector<InputChange> pending;
        std::optional<uint64_t> IdleMilliseconds() override { return 0; }
        bool TellsChanges() const override { return tells; }
        bool TakeInputChanges(std::vector<InputChange> &changes) override {
            changes.insert(changes.end(), pending.begin(), pending.end());
            pending.clear();
            return known;
        }
    };
    auto x11 = std::make_unique<FakeDesktop>();
    auto idle = std::make_unique<ToldIdle>();
    const MouseButtons left{true, false, false};
    x11->SetInputChanges(InputChanges{
        {{InputChange::Kind::Resumed, 10, {}}, {InputChange::Kind::Buttons, 20, left}}, 50, true});
    ToldIdle &source = *idle;
    WaylandDesktop desktop(std::move(x11), nullptr, std::move(idle));
    source.pending = {{InputChange::Kind::Stopped, 30, {}}};
    InputChanges changes;
    ASSERT_TRUE(desktop.TakeInputChanges(changes));
    ASSERT_EQ(changes.Changes.size(), 2u);
    EXPECT_EQ(changes.Changes[0].What, InputChange::Kind::Buttons);
    EXPECT_TRUE(changes.Changes[0].Buttons.Left);
    EXPECT_EQ(changes.Changes[1].What, InputChange::Kind::Stopped);
    EXPECT_DOUBLE_EQ(changes.CompleteToMs, 50);
    EXPECT_TRUE(changes.IdleKnown);

    source.known = false;
    InputChanges unknown;
    ASSERT_TRUE(desktop.TakeInputChanges(unknown));
    EXPECT_FALSE(unknown.IdleKnown);

    source.tells = false;
    InputChanges asked;
    EXPECT_FALSE(desktop.TakeInputChanges(asked));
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
