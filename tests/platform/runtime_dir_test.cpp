/*
 * Tests how XdgRuntimeDir picks the runtime folder: the variable when it is set, otherwise a
 * folder named "wendrake-<uid>" under TMPDIR, which is accepted only if it is a real folder owned
 * by this user with no access for others, and is made private when missing. ProvideXdgRuntimeDir
 * is also expected to store its choice in XDG_RUNTIME_DIR. Each test holds a RuntimeEnv, which
 * clears XDG_RUNTIME_DIR and points TMPDIR at a temporary folder. Entries counts the folder's
 * entries, which shows that a refused candidate is never replaced by a second folder.
 */
#include "platform/paths.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace wd {
namespace {

namespace fs = std::filesystem;

// XDG_RUNTIME_DIR unset and TMPDIR set to a test folder for the life of the object.
class RuntimeEnv {
public:
    // Records the current values before changing them, so the destructor can put them back. An
    // unset variable is recorded as nullopt, which keeps it apart from a variable set to an empty
    // string.
    explicit RuntimeEnv(const std::string &tmp) {
        if (const char *v = std::getenv("XDG_RUNTIME_DIR"))
            runtime_ = v;
        if (const char *v = std::getenv("TMPDIR"))
            tmp_ = v;
        unsetenv("XDG_RUNTIME_DIR");
        setenv("TMPDIR", tmp.c_str(), 1);
    }
    ~RuntimeEnv() {
        Restore("XDG_RUNTIME_DIR", runtime_);
        Restore("TMPDIR", tmp_);
    }

private:
    // Calls setenv when the variable existed before and unsetenv when it did not, so a test cannot
    // leave XDG_RUNTIME_DIR set for the tests after it.
    static void Restore(const char *name, const std::optional<std::string> &value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    std::optional<std::string> runtime_, tmp_;
};

// Counts only the folder's direct entries, without recursing. A link counts as one entry whatever
// it points to.
size_t Entries(const std::string &folder) {
    size_t n = 0;
    for ([[maybe_unused]] auto &e : fs::directory_iterator(folder))
        ++n;
    return n;
}

TEST(XdgRuntimeDir, FallbackIsTheUsersPrivateFolderOrNothing) {
    struct Case {
        const char *what;
        std::function<void(const std::string &path)> prepare;
        bool accepted;
    };
    const Case cases[] = {
        {"missing: made private", [](const std::string &) {}, true},
        {"private already", [](const std::string &p) { mkdir(p.c_str(), 0700); }, true},
        {"open to others",
         [](const std::string &p) {
             mkdir(p.c_str(), 0700);
             chmod(p.c_str(), 0755);
         },
         false},
        {"a link to a private folder",
         [](const std::string &p) {
             mkdir((p + ".real").c_str(), 0700);
             symlink((p + ".real").c_str(), p.c_str());
         },
         false},
        {"a file", [](const std::string &p) { test::WriteTextFile(p, ""); }, false},
    };
    // Each case gets a fresh TMPDIR, so nothing one case creates can affect the next.
    for (const auto &c : cases) {
        test::TempDir tmp;
        RuntimeEnv env(tmp.Path());
        std::string path = tmp.File("wendrake-" + std::to_string(getuid()));
        c.prepare(path);
        // Sets the expected count after the call. In the "missing" case the folder is empty (0),
        // and the call is allowed to create exactly one folder, so 1 is expected. In the "link"
        // case prepare made two entries (".real" and the link), so 2 must remain.
        size_t before = std::max<size_t>(Entries(tmp.Path()), 1);
        auto dir = XdgRuntimeDir();
        EXPECT_EQ(dir.has_value(), c.accepted) << c.what;
        // When the candidate is accepted, the returned path must be the candidate itself. When it
        // is refused, value_or makes this check pass trivially.
        EXPECT_EQ(dir.value_or(path), path) << c.what;
        EXPECT_EQ(Entries(tmp.Path()), before) << c.what << ": no other folder is made";
    }
}

TEST(XdgRuntimeDir, AnotherUsersFolderIsRefused) {
    // Only root can chown the folder to another uid. Without root the case cannot be built, so the
    // test is skipped.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give the folder to another user";
    test::TempDir tmp;
    RuntimeEnv env(tmp.Path());
    std::string path = tmp.File("wendrake-" + std::to_string(getuid()));
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(XdgRuntimeDir().has_value());
    // The refused folder stays the only entry: no second folder is made in its place.
    EXPECT_EQ(Entries(tmp.Path()), 1u);
}

TEST(XdgRuntimeDir, TheVariableWins) {
    test::TempDir tmp;
    RuntimeEnv env(tmp.Path());
    setenv("XDG_RUNTIME_DIR", tmp.File("run").c_str(), 1);
    EXPECT_EQ(XdgRuntimeDir(), tmp.File("run"));
}

// Qt reads the variable; without it Qt warns and makes a folder of its own.
TEST(XdgRuntimeDir, ProvidedToQtWhenTheVariableIsMissing) {
    test::TempDir tmp;
    RuntimeEnv env(tmp.Path());
    const std::string fallback = tmp.File("wendrake-" + std::to_string(getuid()));
    // When the variable is missing, the fallback is returned and also exported, so later readers
    // of the environment see it.
    EXPECT_EQ(ProvideXdgRuntimeDir(), fallback);
    ASSERT_NE(std::getenv("XDG_RUNTIME_DIR"), nullptr);
    EXPECT_EQ(std::string(std::getenv("XDG_RUNTIME_DIR")), fallback);

    // When the variable is already set, it is kept and returned unchanged.
    setenv("XDG_RUNTIME_DIR", tmp.File("run").c_str(), 1);
    EXPECT_EQ(ProvideXdgRuntimeDir(), tmp.File("run"));
    EXPECT_EQ(std::string(std::getenv("XDG_RUNTIME_DIR")), tmp.File("run"));
}

} // namespace
} // namespace wd
