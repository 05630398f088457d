/*
 * Runs a headless kwin_wayland with Xwayland inside a test session and lets tests act through it.
 * The constructor copies the compositor, starts it with a startup script that writes Xwayland's
 * DISPLAY to a file, waits for that file, then binds KWin's fake input over the Wayland socket.
 * Launch and Env give children the session's variables plus that socket and DISPLAY. RunScript
 * loads a KWin script over D-Bus and reads its printed lines back from KWin's log; Activate and
 * ActiveCaption are built on it, while Nudge and Key send input through the bound fake input.
 */
#include "desktop/kwin_fixture.h"

#include "platform/files/file_utils.h"
#include "platform/text/text.h"
#include "support/test_support.h"

#include "fake-input-client-protocol.h"

#include <wayland-client.h>

#include <cstring>
#include <sys/stat.h>
#include <thread>

namespace wd::test {

namespace {

using namespace std::chrono_literals;

// The same name goes to kwin_wayland's --socket, into WAYLAND_DISPLAY for children, and into the
// path ConnectFakeInput joins to the session's run folder.
constexpr const char *kSocket = "wayland-wd";

// Every line a program printed before it ended (at most ten seconds).
std::vector<std::string> OutputOf(const std::vector<std::string> &argv,
                                  const std::map<std::string, std::string> &env) {
    ChildProcess p;
    std::vector<std::string> lines;
    if (!p.Start(argv, env))
        return lines;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::optional<std::string> line = p.ReadLine(1000ms);
        // A missing line ends reading only once the program has exited, so a slow but live program
        // is read until the deadline.
        if (!line) {
            if (!p.Running())
                break;
            continue;
        }
        lines.push_back(*line);
    }
    p.Wait(5s);
    return lines;
}

void Global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version) {
    // data is the fixture's fakeInput_ field, registered in ConnectFakeInput; only the first fake
    // input global is bound, at the advertised version but never above 4.
    auto *input = static_cast<org_kde_kwin_fake_input **>(data);
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && !*input)
        *input = static_cast<org_kde_kwin_fake_input *>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, version < 4 ? version : 4));
}

// Removed globals are ignored; the fake input is not expected to go away while the fixture lives.
void GlobalRemove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

} // namespace

KWinFixture::KWinFixture() {
    // The deadline is taken before copying and starting, so the wait for Xwayland gets only what
    // remains of the 60 s.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    if (!session_.Ok()) {
        error_ = session_.Error();
        return;
    }
    ForceDirectoryPath(session_.Folder("kwin"));
    const std::string kwin = CopyExecutable("/usr/bin/kwin_wayland", session_.Folder("kwin"), "kwin_wayland");
    if (kwin.empty()) {
        error_ = "kwin_wayland (kwin-wayland) is not installed";
        return;
    }
    // KWin starts this once Xwayland is up, with DISPLAY set.
    const std::string displayFile = session_.Folder("kwin/display");
    const std::string tell = session_.Folder("kwin/tell-display.sh");
    // Writing to a .new file and then renaming it means the waiting loop never reads a
    // half-written DISPLAY.
    WriteTextFile(tell, "#!/bin/sh\nprintf '%s\\n' \"$DISPLAY\" > \"" + displayFile + ".new\" && mv \"" +
                            displayFile + ".new\" \"" + displayFile + "\"\n");
    ::chmod(tell.c_str(), 0700);
    logFile_ = session_.Folder("kwin/kwin.log");
    // The fake input is let in without asking, for this compositor only.
    std::map<std::string, std::string> env = session_.Env({{"KWIN_WAYLAND_NO_PERMISSION_CHECKS", "1"}});
    // The shell execs into kwin_wayland, so kwin_ tracks the compositor's own process, and both
    // its output streams go to the LOG file passed through the environment.
    if (!kwin_.Start({"/bin/sh", "-c", "exec \"$0\" \"$@\" >\"$LOG\" 2>&1", kwin, "--virtual", "--xwayland",
                      "--no-lockscreen", "--socket", kSocket, "--width", "1366", "--height", "768", tell},
                     [&] {
                         env["LOG"] = logFile_;
                         return env;
                     }())) {
        error_ = "cannot start kwin_wayland: " + kwin_.Error();
        return;
    }
    // The wait also ends when kwin_wayland exits; an empty display_ then, or after the deadline,
    // is reported with the compositor's log.
    if (!WaitUntil(
            [&] {
                display_ = Trim(ReadFileBytes(displayFile).value_or(""));
                return !display_.empty() || !kwin_.Running();
            },
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                  std::chrono::steady_clock::now()),
            100ms) ||
        display_.empty()) {
        error_ = "kwin_wayland started no Xwayland: " + Log();
        return;
    }
    if (!ConnectFakeInput())
        error_ = "kwin_wayland offers no fake input: " + Log();
}

// The fake input and registry are destroyed before the connection they belong to, and the
// compositor is stopped last.
KWinFixture::~KWinFixture() {
    if (wayland_) {
        if (fakeInput_)
            org_kde_kwin_fake_input_destroy(fakeInput_);
        if (registry_)
            wl_registry_destroy(registry_);
        wl_display_disconnect(wayland_);
    }
    kwin_.Stop();
}

bool KWinFixture::ConnectFakeInput() {
    const std::string socket = session_.Folder("run") + "/" + kSocket;
    wayland_ = wl_display_connect(socket.c_str());
    if (!wayland_)
        return false;
    // The first roundtrip delivers the globals so Global can bind fake input; the second makes
    // sure authenticate reached KWin, a negative result meaning the connection failed.
    registry_ = wl_display_get_registry(wayland_);
    wl_registry_add_listener(registry_, &kRegistryListener, &fakeInput_);
    wl_display_roundtrip(wayland_);
    if (!fakeInput_)
        return false;
    org_kde_kwin_fake_input_authenticate(fakeInput_, "Wendrake tests", "input for the desktop tests");
    return wl_display_roundtrip(wayland_) >= 0;
}

std::map<std::string, std::string>
KWinFixture::Env(const std::map<std::string, std::string> &overrides) const {
    std::map<std::string, std::string> env = session_.Env({{"XDG_SESSION_TYPE", "wayland"},
                                                           {"XDG_CURRENT_DESKTOP", "KDE"},
                                                           {"WAYLAND_DISPLAY", kSocket},
                                                           {"DISPLAY", display_}});
    // Overrides are applied after the fixed values, so a caller can replace WAYLAND_DISPLAY or
    // DISPLAY for one child.
    for (const auto &[k, v] : overrides)
        env[k] = v;
    return env;
}

bool KWinFixture::Launch(ChildProcess &child, const std::vector<std::string> &argv,
                         const std::map<std::string, std::string> &overrides) const {
    return child.Start(argv, Env(overrides));
}

std::string KWinFixture::Log() const {
    return ReadFileBytes(logFile_).value_or("");
}

std::string KWinFixture::RunScript(const std::string &text) {
    // Each call gets its own name and marker, so lines an earlier script left in the log are never
    // taken for this one's; the third call writes wdtest-3.js, and said("caption x") appears in
    // the log as "wdtest 3: caption x" and is returned as "caption x".
    const int n = ++scripts_;
    const std::string name = "wdtest-" + std::to_string(n);
    const std::string marker = "wdtest " + std::to_string(n) + ":";
    const std::string path = session_.Folder("kwin/" + name + ".js");
    WriteTextFile(path,
                  "function said(t) { print(\"" + marker + " \" + t); }\n" + text + "\nsaid(\"end\");\n");
    const std::map<std::string, std::string> env = session_.Env();
    auto call = [&](const std::string &object, const std::string &method,
                    const std::vector<std::string> &args) {
        std::vector<std::string> argv = {"dbus-send",           "--session", "--print-reply=literal",
                                         "--dest=org.kde.KWin", object,      method};
        argv.insert(argv.end(), args.begin(), args.end());
        return OutputOf(argv, env);
    };
    const std::vector<std::string> loaded =
        call("/Scripting", "org.kde.kwin.Scripting.loadScript", {"string:" + path, "string:" + name});
    // loadScript's literal reply carries the script id after "int32"; no id or a negative one
    // means KWin refused the script, and an empty string is returned.
    std::string id;
    for (const std::string &line : loaded)
        if (line.find("int32") != std::string::npos)
            id = Trim(line.substr(line.find("int32") + 5));
    if (id.empty() || id[0] == '-')
        return {};
    // Plasma 6 puts the script's object under /Scripting, Plasma 5 at the root.
    call("/Scripting/Script" + id, "org.kde.kwin.Script.run", {});
    call("/" + id, "org.kde.kwin.Script.run", {});
    std::string said;
    // The wait's result is not checked: after 20 s without "end" the lines gathered so far are
    // returned, possibly none.
    WaitUntil(
        [&] {
            said.clear();
            for (const std::string &line : SplitLines(Log()))
                if (line.find(marker) != std::string::npos)
                    said += line.substr(line.find(marker) + marker.size() + 1) + "\n";
            return said.find("end\n") != std::string::npos;
        },
        20s, 50ms);
    // Unloading keeps KWin from holding on to every script the tests ran.
    call("/Scripting", "org.kde.kwin.Scripting.unloadScript", {"string:" + name});
    return said;
}

bool KWinFixture::Activate(const std::string &text) {
    std::string quoted;
    // Quotes, backslashes and newlines are dropped so the text cannot end the JavaScript string
    // literal; the success check below still uses the text as given.
    for (char c : text)
        if (c != '"' && c != '\\' && c != '\n')
            quoted += c;
    const std::string script =
        "var all = workspace.windowList ? workspace.windowList() : workspace.clientList();\n"
        "for (var i = 0; i < all.length; ++i) {\n"
        "    if (String(all[i].caption).indexOf(\"" +
        quoted +
        "\") >= 0) {\n"
        "        if (workspace.activeWindow !== undefined) workspace.activeWindow = all[i];\n"
        "        else workspace.activeClient = all[i];\n"
        "        break;\n"
        "    }\n"
        "}\n";
    // The first window whose caption contains the text is raised; up to 20 tries 250 ms apart,
    // about 5 s plus script time, allow for a window that is still appearing.
    for (int tries = 0; tries < 20; ++tries) {
        RunScript(script);
        if (ActiveCaption().find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(250ms);
    }
    return false;
}

std::string KWinFixture::ActiveCaption() {
    const std::string said = RunScript(
        "var w = workspace.activeWindow !== undefined ? workspace.activeWindow : workspace.activeClient;\n"
        "said(\"caption \" + (w ? w.caption : \"\"));\n");
    const size_t at = said.find("caption ");
    if (at == std::string::npos)
        return {};
    // From "caption AutoCAD 2024 - [x]\nend\n" this returns "AutoCAD 2024 - [x]"; an empty caption
    // means no active window.
    return said.substr(at + 8, said.find('\n', at) - at - 8);
}

bool KWinFixture::Nudge() {
    if (!fakeInput_)
        return false;
    // Moving 5 right and then 5 back leaves the pointer where it was while KWin still sees input;
    // the roundtrip flushes both motions.
    org_kde_kwin_fake_input_pointer_motion(fakeInput_, wl_fixed_from_int(5), wl_fixed_from_int(0));
    org_kde_kwin_fake_input_pointer_motion(fakeInput_, wl_fixed_from_int(-5), wl_fixed_from_int(0));
    return wl_display_roundtrip(wayland_) >= 0;
}

bool KWinFixture::Key(uint32_t key, const std::vector<uint32_t> &held) {
    // Keys need a fake input bound at a version that has keyboard_key; otherwise nothing is sent.
    if (!fakeInput_ ||
        org_kde_kwin_fake_input_get_version(fakeInput_) < ORG_KDE_KWIN_FAKE_INPUT_KEYBOARD_KEY_SINCE_VERSION)
        return false;
    // Held keys are pressed in order and released in reverse: for held {Ctrl, Shift} and S, the
    // events are Ctrl, Shift, S down, S up, Shift up, Ctrl up.
    for (uint32_t h : held)
        org_kde_kwin_fake_input_keyboard_key(fakeInput_, h, WL_KEYBOARD_KEY_STATE_PRESSED);
    org_kde_kwin_fake_input_keyboard_key(fakeInput_, key, WL_KEYBOARD_KEY_STATE_PRESSED);
    org_kde_kwin_fake_input_keyboard_key(fakeInput_, key, WL_KEYBOARD_KEY_STATE_RELEASED);
    for (auto h = held.rbegin(); h != held.rend(); ++h)
        org_kde_kwin_fake_input_keyboard_key(fakeInput_, *h, WL_KEYBOARD_KEY_STATE_RELEASED);
    return wl_display_roundtrip(wayland_) >= 0;
}

} // namespace wd::test
