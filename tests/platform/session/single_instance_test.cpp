/*
 * Tests SingleInstance. The first Acquire for a base name takes a lock and listens on a socket in
 * the given folder. A later Acquire for the same name finds the lock held, sends its parameters to
 * that socket and returns Second. The first instance then emits ParamsReceived on its event loop.
 * Received installs the slot, runs the sender and pumps the loop. Other cases check name building,
 * the size limit of a hand-over, replacing a stale socket, failing when the lock holder does not
 * listen, and releasing the lock on destruction.
 */
#include "platform/session/single_instance.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>

#include <gtest/gtest.h>

#include <functional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace wd::test {
namespace {

// Runs the loop until the first instance has taken what arrived (or a second has passed).
std::vector<QByteArray> Received(SingleInstance &first, const std::function<void()> &send) {
    std::vector<QByteArray> got;
    // Uses &first as the context object, so the slot runs on first's thread and the connection
    // dies with first.
    auto connection = QObject::connect(&first, &SingleInstance::ParamsReceived, &first,
                                       [&got](const QByteArray &text) { got.push_back(text); });
    send();
    QElapsedTimer waited;
    waited.start();
    while (got.empty() && waited.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    // One more pass delivers any further emissions still queued, so callers checking for exactly
    // one message would also see a second.
    QCoreApplication::processEvents();
    // Disconnects because the lambda captures the local got, which is gone once this function
    // returns.
    QObject::disconnect(connection);
    return got;
}

TEST(SingleInstanceTest, BaseNameCarriesUserAndDisplay) {
    // In the display, ':' becomes '_' while '.' is kept. A '/' in the user name becomes '_', an
    // empty display becomes "nodisplay" and an empty user becomes "unknown".
    EXPECT_EQ(InstanceBaseName("ann", ":0"), "Wendrake-ann-_0");
    EXPECT_EQ(InstanceBaseName("ann", "localhost:10.0"), "Wendrake-ann-localhost_10.0");
    EXPECT_EQ(InstanceBaseName("a/b", ""), "Wendrake-a_b-nodisplay");
    EXPECT_EQ(InstanceBaseName("", ":1"), "Wendrake-unknown-_1");
    EXPECT_NE(InstanceBaseName("ann", ":0"), InstanceBaseName("ann", ":1"));
    EXPECT_NE(InstanceBaseName("ann", ":0"), InstanceBaseName("bob", ":0"));
}

TEST(SingleInstanceTest, SecondStartHandsOverItsParameters) {
    EnsureCoreApplication();
    TempDir dir;
    SingleInstance first(dir.Path(), "Wendrake-u-_0");
    ASSERT_EQ(first.Acquire({"+e"}), SingleInstance::Role::First) << first.Error();
    SingleInstance second(dir.Path(), "Wendrake-u-_0");
    auto got = Received(first, [&] { EXPECT_EQ(second.Acquire({"q", "d"}), SingleInstance::Role::Second); });
    ASSERT_EQ(got.size(), 1u);
    // The two arguments arrive joined by CRLF: "q" and "d" become "q\r\nd".
    EXPECT_EQ(got[0], QByteArray("q\r\nd"));
    // Only the user may hand over words.
    struct stat socket {};
    ASSERT_EQ(::stat(first.SocketPath().c_str(), &socket), 0);
    EXPECT_TRUE(S_ISSOCK(socket.st_mode));
    // No permission bits for group or others are set on the socket file.
    EXPECT_EQ(socket.st_mode & 077, 0u);
}

TEST(SingleInstanceTest, OtherDisplayIsAnotherInstance) {
    EnsureCoreApplication();
    TempDir dir;
    SingleInstance first(dir.Path(), InstanceBaseName("u", ":0"));
    SingleInstance other(dir.Path(), InstanceBaseName("u", ":1"));
    EXPECT_EQ(first.Acquire({}), SingleInstance::Role::First);
    EXPECT_EQ(other.Acquire({}), SingleInstance::Role::First);
}

TEST(SingleInstanceTest, SizeLimitOfAHandOver) {
    EnsureCoreApplication();
    TempDir dir;
    SingleInstance first(dir.Path(), "Wendrake-u-_0");
    ASSERT_EQ(first.Acquire({}), SingleInstance::Role::First);
    struct Case {
        qsizetype size;
        bool taken;
    } cases[] = {{4096, true}, {4097, false}, {70000, false}, {300, true}};
    for (const Case &c : cases) {
        QByteArray text(c.size, 'd');
        auto got =
            Received(first, [&] { EXPECT_TRUE(SingleInstance::SendParams(first.SocketPath(), text, 2000)); });
        if (c.taken) {
            ASSERT_EQ(got.size(), 1u) << c.size;
            EXPECT_EQ(got[0].size(), c.size);
        } else {
            EXPECT_TRUE(got.empty()) << c.size;
        }
    }
}

TEST(SingleInstanceTest, EmptyHandOverIsNotReported) {
    EnsureCoreApplication();
    TempDir dir;
    SingleInstance first(dir.Path(), "Wendrake-u-_0");
    ASSERT_EQ(first.Acquire({}), SingleInstance::Role::First);
    SingleInstance second(dir.Path(), "Wendrake-u-_0");
    auto got = Received(first, [&] { EXPECT_EQ(second.Acquire({}), SingleInstance::Role::Second); });
    // A second start with no parameters still returns Second, but nothing is emitted.
    EXPECT_TRUE(got.empty());
}

// A crashed run leaves its socket file behind (and no lock): the next start takes over.
TEST(SingleInstanceTest, StaleSocketOfACrashedRunIsReplaced) {
    EnsureCoreApplication();
    TempDir dir;
    std::string path = dir.File("Wendrake-u-_0.socket");
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    // Binding creates the socket file. Because the socket never listens and its fd is closed,
    // connects to it fail, as they would after a crash.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ::close(fd); // bound, never listening, owner gone

    SingleInstance first(dir.Path(), "Wendrake-u-_0");
    // Acquire must replace the leftover file and listen, not fail because the path exists.
    ASSERT_EQ(first.Acquire({}), SingleInstance::Role::First) << first.Error();
    SingleInstance second(dir.Path(), "Wendrake-u-_0");
    auto got = Received(first, [&] { EXPECT_EQ(second.Acquire({"t"}), SingleInstance::Role::Second); });
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], QByteArray("t"));
}

// The lock is held but nobody listens (a first start still setting up and then hanging).
TEST(SingleInstanceTest, SilentHolderOfTheLockFailsTheSecondStart) {
    EnsureCoreApplication();
    TempDir dir;
    SingleInstance first(dir.Path(), "Wendrake-u-_0");
    ASSERT_EQ(first.Acquire({}), SingleInstance::Role::First);
    // Removes the socket file while first still holds the lock, so the second start has nothing to
    // connect to.
    QLocalServer::removeServer(QString::fromStdString(first.SocketPath()));
    ::unlink(first.SocketPath().c_str());
    SingleInstance second(dir.Path(), "Wendrake-u-_0");
    // 300 is the wait passed to Acquire. When it runs out, the result is Failed and Error explains
    // why.
    EXPECT_EQ(second.Acquire({"q"}, 300), SingleInstance::Role::Failed);
    EXPECT_FALSE(second.Error().empty());
}

TEST(SingleInstanceTest, EndedFirstLeavesTheLockFree) {
    EnsureCoreApplication();
    TempDir dir;
    {
        SingleInstance first(dir.Path(), "Wendrake-u-_0");
        ASSERT_EQ(first.Acquire({}), SingleInstance::Role::First);
    }
    SingleInstance next(dir.Path(), "Wendrake-u-_0");
    // The first instance's destructor released the lock, so the next start becomes First.
    EXPECT_EQ(next.Acquire({"q"}), SingleInstance::Role::First);
}

} // namespace
} // namespace wd::test
