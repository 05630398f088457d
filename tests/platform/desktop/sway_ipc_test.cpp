// sway's tree: the views read from a GET_TREE answer, the one matched to a toplevel, and the
// exchange on the socket (against a stand-in that answers as sway does, or not at all).
#include "platform/desktop/sway_ipc.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace wd {
namespace {

using namespace std::chrono_literals;

// Two outputs' worth of tree: a tiled native window, a tiled Xwayland window (focused) and a
// floating one, beside containers that are not views.
constexpr const char *kTree = R"({"type": "root", "name": "root", "nodes": [
  {"type": "output", "name": "__i3", "nodes": [{"type": "workspace", "name": "__i3_scratch", "nodes": []}]},
  {"type": "output", "name": "HEADLESS-1", "nodes": [
    {"type": "workspace", "name": "1", "focused": false, "nodes": [
      {"type": "con", "name": "Terminal", "pid": 501, "app_id": "foot", "shell": "xdg_shell",
       "window": null, "focused": false, "nodes": []},
      {"type": "con", "name": "Pump.dwg - CAD", "pid": 502, "app_id": null, "shell": "xwayland",
       "window": 4194305, "window_properties": {"class": "Cad", "instance": "cad"}, "focused": true,
       "nodes": []}],
     "floating_nodes": [
      {"type": "floating_con", "name": "Pump.dwg - CAD", "pid": 503, "app_id": null,
       "shell": "xwayland", "window": 4194400, "window_properties": {"class": "Cad"},
       "focused": false, "nodes": []}]}]}]})";

// kTree holds three views among containers that are not views. They are expected in tree order,
// with the floating view after the tiled ones of its workspace. Text that is not JSON, or JSON
// that is not an object, is expected to give no views.
TEST(SwayIpc, TheTreesViewsCarryProcessAppIdAndXwaylandWindow) {
    const std::vector<SwayView> views = SwayViewsOfTree(kTree);
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(views[0].Pid, 501u);
    EXPECT_EQ(views[0].Title, "Terminal");
    EXPECT_EQ(views[0].AppId, "foot");
    EXPECT_FALSE(views[0].X11);
    EXPECT_EQ(views[0].X11Id, 0u);
    EXPECT_EQ(views[1].AppId, "Cad") << "an Xwayland window's class stands for its app id";
    EXPECT_TRUE(views[1].X11);
    EXPECT_EQ(views[1].X11Id, 4194305u);
    EXPECT_TRUE(views[1].Focused);
    EXPECT_EQ(views[2].Pid, 503u);
    EXPECT_TRUE(SwayViewsOfTree("not json").empty());
    EXPECT_TRUE(SwayViewsOfTree("[1, 2]").empty());
}

// A single view matching title and app id is returned whether or not inFront. The two alike CAD
// views match only when inFront, and then the focused one, pid 502, is chosen.
TEST(SwayIpc, AToplevelMatchesTheOneViewOfItsTitleAndAppId) {
    const std::vector<SwayView> views = SwayViewsOfTree(kTree);
    struct Case {
        const char *name, *title, *appId;
        bool inFront;
        uint32_t pid; // 0: no match
    };
    const Case cases[] = {
        {"Single", "Terminal", "foot", false, 501},
        {"SingleInFront", "Terminal", "foot", true, 501},
        {"OtherAppId", "Terminal", "kitty", false, 0},
        {"TwoAlikeTheFocusedInFront", "Pump.dwg - CAD", "Cad", true, 502},
        {"TwoAlikeNotInFront", "Pump.dwg - CAD", "Cad", false, 0},
        {"None", "Nothing", "", true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<SwayView> v = MatchSwayView(views, c.title, c.appId, c.inFront);
        EXPECT_EQ(v ? v->Pid : 0u, c.pid);
    }
}

// A stand-in for sway's socket: reads one request and answers with header and body as given.
class SwayStandIn {
public:
    // The socket is bound and listening before the thread starts, so a client connecting right
    // after construction finds it.
    SwayStandIn(const std::string &path, std::string answer) : answer_(std::move(answer)) {
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // addr is zeroed and at most sun_path minus one byte is copied, so the path stays
        // terminated even when it is cut.
        path.copy(addr.sun_path, sizeof addr.sun_path - 1);
        if (bind(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || listen(fd_, 1) != 0)
            ADD_FAILURE() << "cannot listen on " << path;
        thread_ = std::thread([this] {
            const int client = accept(fd_, nullptr, nullptr);
            if (client < 0)
                return;
            char header[14];
            size_t got = 0;
            while (got < sizeof header) {
                const ssize_t n = read(client, header + got, sizeof header - got);
                if (n <= 0)
                    break;
                got += static_cast<size_t>(n);
            }
            request_.assign(header, got);
            // An empty answer writes nothing, standing for a sway that never replies.
            if (!answer_.empty() && write(client, answer_.data(), answer_.size()) < 0)
                ADD_FAILURE() << "cannot answer";
            // Stays open without more, as a stuck sway would, until the test is done.
            std::unique_lock lock(mutex_);
            // The 10 s bound ends the thread even if nothing ever sets release_.
            released_.wait_for(lock, 10s, [this] { return release_; });
            close(client);
        });
    }
    // Going through Request releases and joins the thread before the listening socket is closed;
    // if Request was already called, the thread is no longer joinable and the join is skipped.
    ~SwayStandIn() {
        Request();
        close(fd_);
    }
    // The request it read, once it is done.
    std::string Request() {
        {
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
        shutdown(fd_, SHUT_RDWR); // an accept still waiting ends
        if (thread_.joinable())
            thread_.join();
        // request_ is read only after the join, so the thread has finished writing it.
        return request_;
    }

private:
    int fd_ = -1;
    std::string answer_, request_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    std::thread thread_;
};

// Lays out an i3-ipc message in host byte order: "i3-ipc", the body length, the type, then the
// body. For example, Message(4, "") is 14 bytes with length 0 and type 4.
std::string Message(uint32_t type, const std::string &body) {
    std::string m = "i3-ipc";
    const uint32_t fields[2] = {static_cast<uint32_t>(body.size()), type};
    m.append(reinterpret_cast<const char *>(fields), sizeof fields);
    return m + body;
}

TEST(SwayIpc, GetTreeAsksOnTheSocketAndTakesOnlyAWholeAnswer) {
    struct Case {
        const char *name;
        std::string answer;
        bool answered;
    };
    const std::string body = kTree;
    // Only "Whole" has type 4 and its full length. "Cut" keeps the 14-byte header and only 26 body
    // bytes. The other cases have the wrong type, no magic, or no reply at all.
    const Case cases[] = {
        {"Whole", Message(4, body), true},
        {"Cut", Message(4, body).substr(0, 40), false},
        {"OtherType", Message(1, body), false},
        {"NotSway", "HTTP/1.1 400 Bad Request\r\n\r\n", false},
        {"Silent", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string path = dir.File("sway-ipc.sock");
        SwayStandIn sway(path, c.answer);
        const auto start = std::chrono::steady_clock::now();
        const std::optional<std::string> tree = SwayGetTree(path, 500ms);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "waited past its time";
        EXPECT_EQ(tree.has_value(), c.answered);
        if (c.answered) {
            EXPECT_EQ(*tree, body);
        }
        // Every case, refused ones included, must have sent exactly a GET_TREE request with an
        // empty body.
        EXPECT_EQ(sway.Request(), Message(4, ""));
    }
    test::TempDir dir;
    // A path with no socket, and an empty path, both give no tree.
    EXPECT_FALSE(SwayGetTree(dir.File("none.sock")).has_value());
    EXPECT_FALSE(SwayGetTree("").has_value());
}

} // namespace
} // namespace wd
