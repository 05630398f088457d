#include "platform/desktop/sway_ipc.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace wd {

namespace {

constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr uint32_t kGetTree = 4;
constexpr size_t kHeaderSize = sizeof kMagic + 8;
// A tree larger than this is not believed.
constexpr uint32_t kMaxAnswer = 64u << 20;

void CollectViews(const QJsonObject &node, std::vector<SwayView> &out) {
    if (node.contains("pid") && (node.value("type") == "con" || node.value("type") == "floating_con")) {
        SwayView v;
        v.Pid = static_cast<uint32_t>(node.value("pid").toInteger());
        v.Title = node.value("name").toString().toStdString();
        v.X11 = node.value("shell").toString() == "xwayland";
        v.X11Id = static_cast<uint32_t>(node.value("window").toInteger());
        const QJsonValue appId = node.value("app_id");
        v.AppId = (appId.isString() ? appId.toString()
                                    : node.value("window_properties").toObject().value("class").toString())
                      .toStdString();
        v.Focused = node.value("focused").toBool();
        out.push_back(std::move(v));
    }
    for (const char *children : {"nodes", "floating_nodes"})
        for (const QJsonValue child : node.value(children).toArray())
            CollectViews(child.toObject(), out);
}

// Waits until fd is ready for events or the deadline passes.
bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return false;
    pollfd p{fd, events, 0};
    return poll(&p, 1, static_cast<int>(left.count())) == 1 && (p.revents & events);
}

bool SendAll(int fd, const char *data, size_t size, std::chrono::steady_clock::time_point deadline) {
    while (size > 0) {
        if (!WaitFor(fd, POLLOUT, deadline))
            return false;
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, char *data, size_t size, std::chrono::steady_clock::time_point deadline) {
    while (size > 0) {
        if (!WaitFor(fd, POLLIN, deadline))
            return false;
        const ssize_t n = read(fd, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::vector<SwayView> SwayViewsOfTree(std::string_view json) {
    std::vector<SwayView> out;
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray::fromRawData(json.data(), static_cast<qsizetype>(json.size())));
    if (doc.isObject())
        CollectViews(doc.object(), out);
    return out;
}

std::optional<SwayView> MatchSwayView(const std::vector<SwayView> &views, std::string_view title,
                                      std::string_view appId, bool inFront) {
    const SwayView *match = nullptr;
    int count = 0;
    for (const SwayView &v : views) {
        if (v.Title != title || v.AppId != appId)
            continue;
        ++count;
        if (!match || (inFront && v.Focused))
            match = &v;
    }
    if (count == 1 || (count > 1 && inFront && match->Focused))
        return *match;
    return std::nullopt;
}

std::optional<std::string> SwayGetTree(const std::string &socketPath, std::chrono::milliseconds timeout) {
    sockaddr_un addr{};
    if (socketPath.empty() || socketPath.size() >= sizeof addr.sun_path)
        return std::nullopt;
    addr.sun_family = AF_UNIX;
    socketPath.copy(addr.sun_path, sizeof addr.sun_path - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::optional<std::string> answer;
    char header[kHeaderSize];
    std::memcpy(header, kMagic, sizeof kMagic);
    const uint32_t request[2] = {0, kGetTree}; // the payload's length, then the type, in host order
    std::memcpy(header + sizeof kMagic, request, sizeof request);
    if (connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0 &&
        SendAll(fd, header, sizeof header, deadline) && ReadAll(fd, header, sizeof header, deadline) &&
        std::memcmp(header, kMagic, sizeof kMagic) == 0) {
        uint32_t reply[2];
        std::memcpy(reply, header + sizeof kMagic, sizeof reply);
        if (reply[1] == kGetTree && reply[0] <= kMaxAnswer) {
            std::string body(reply[0], '\0');
            if (ReadAll(fd, body.data(), body.size(), deadline))
                answer = std::move(body);
        }
    }
    close(fd);
    return answer;
}

} // namespace wd
