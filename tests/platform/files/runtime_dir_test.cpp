/*
 * Tests XdgRuntimeDir and ProvideXdgRuntimeDir. A set XDG_RUNTIME_DIR is returned as it stands.
 * Without it the folder is Ostra/Wendrake/runtime-<host> under XDG_CACHE_HOME: made with mode 0700
 * when missing, closed to 0700 when open, and refused when it is a link, a file or another user's.
 * Nothing is ever put in TMPDIR. RuntimeEnv points the three variables at throwaway folders for
 * one case and puts them back, while Entries, Host and ModeOf inspect the outcome.
 */
#include "platform/files/paths.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace wd {
namespace {

namespace fs = std::filesystem;

// XDG_RUNTIME_DIR unset, and TMPDIR and XDG_CACHE_HOME set to test folders, for the life of the
// object.
class RuntimeEnv {
public:
    RuntimeEnv(const std::string &tmp, const std::string &cache) {
        // Each variable's old value is kept, with nullopt marking one that was unset, so the
        // destructor can unset it rather than set it to an empty string.
        for (const char *name : {"XDG_RUNTIME_DIR", "TMPDIR", "XDG_CACHE_HOME"})
            if (const char *v = std::getenv(name))
                saved_.emplace_back(name, v);
            else
                saved_.emplace_back(name, std::nullopt);
        // Unsetting the variable forces the fallback path; TMPDIR and XDG_CACHE_HOME point at test
        // folders so no real folder is touched.
        unsetenv("XDG_RUNTIME_DIR");
        setenv("TMPDIR", tmp.c_str(), 1);
        setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    }
    ~RuntimeEnv() {
        // Restores every saved variable, so one case's environment never leaks into the next.
        for (const auto &[name, value] : saved_)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

size_t Entries(const std::string &folder) {
    size_t n = 0;
    for ([[maybe_unused]] auto &e : fs::directory_iterator(folder))
        ++n;
    return n;
}

std::string Host() {
    char host[256] = {};
    // The buffer is zero-filled and one byte is held back, so the name stays terminated even if
    // gethostname truncates it.
    gethostname(host, sizeof host - 1);
    return host;
}

mode_t ModeOf(const std::string &path) {
    struct stat st {};
    // lstat reports a link itself, not its target; 07777 keeps permission and special bits, and a
    // missing path gives 0, which never equals 0700.
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Without XDG_RUNTIME_DIR the folder is the user's own, in the user's cache: made private when
// missing or open, refused when it is no real folder.
TEST(XdgRuntimeDir, FallbackIsAPrivateFolderInTheUsersCache) {
    struct Case {
        const char *what;
        std::function<void(const std::string &path)> prepare;
        bool accepted;
    };
    const Case cases[] = {
        {"missing: made private, parents too", nullptr, true},
        {"private already",
         [](const std::string &p) {
             fs::create_directories(p);
             chmod(p.c_str(), 0700);
         },
         true},
        {"ours but open to others: closed",
         [](const std::string &p) {
             fs::create_directories(p);
             chmod(p.c_str(), 0777);
         },
         true},
        {"a link to a private folder",
         [](const std::string &p) {
             // The target is a private 0700 folder, yet the case is refused: the path itself must
             // be a real folder, not a link.
             fs::create_directories(p + ".real");
             chmod((p + ".real").c_str(), 0700);
             symlink((p + ".real").c_str(), p.c_str());
         },
         false},
        {"a file",
         [](const std::string &p) {
             // Only the last part of the path is a file; its parents are real folders.
             fs::create_directories(ExtractFileDir(p));
             test::WriteTextFile(p, "");
         },
         false},
    };
    for (const auto &c : cases) {
        test::TempDir tmp, cache;
        // Fresh folders and a fresh environment for every case keep cases from seeing each other's
        // leftovers.
        RuntimeEnv env(tmp.Path(), cache.Path());
        const std::string path = cache.File("Ostra/Wendrake/runtime-" + Host());
        if (c.prepare)
            c.prepare(path);
        auto dir = XdgRuntimeDir();
        EXPECT_EQ(dir.has_value(), c.accepted) << c.what;
        if (dir) {
            EXPECT_EQ(*dir, path) << c.what;
            EXPECT_EQ(ModeOf(path), 0700u) << c.what;
        }
        // Only in the missing case does XdgRuntimeDir create the parents, so only there is the
        // Ostra folder's 0700 mode checked.
        if (c.prepare == nullptr) {
            EXPECT_EQ(ModeOf(cache.File("Ostra")), 0700u) << c.what << ": parents made private";
        }
        // Whatever the case, the shared temporary folder must stay empty.
        EXPECT_EQ(Entries(tmp.Path()), 0u) << c.what << ": nothing in the shared temporary folder";
    }
}

// What another local user made in the shared temporary folder cannot keep the timer from starting.
TEST(XdgRuntimeDir, AFolderPlantedInTheTemporaryFolderDoesNotMatter) {
    // The three plants are an open 0777 folder, a 0700 folder given to uid 65534 when run as root,
    // and a link to the root folder, each at wendrake-<uid> in TMPDIR.
    const std::function<void(const std::string &)> plants[] = {
        [](const std::string &p) {
            mkdir(p.c_str(), 0777);
            chmod(p.c_str(), 0777);
        },
        [](const std::string &p) {
            mkdir(p.c_str(), 0700);
            if (geteuid() == 0)
                (void)!chown(p.c_str(), 65534, 65534);
        },
        [](const std::string &p) { (void)!symlink("/", p.c_str()); },
    };
    for (const auto &plant : plants) {
        test::TempDir tmp, cache;
        RuntimeEnv env(tmp.Path(), cache.Path());
        plant(tmp.File("wendrake-" + std::to_string(getuid())));
        auto dir = XdgRuntimeDir();
        ASSERT_TRUE(dir.has_value());
        // rfind with position 0 is a starts-with test: the result must lie inside the cache
        // folder, whatever was planted.
        EXPECT_EQ(dir->rfind(cache.Path(), 0), 0u) << *dir;
    }
}

TEST(XdgRuntimeDir, AnotherUsersFolderIsRefused) {
    // Only root can chown a folder to another user.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give the folder to another user";
    test::TempDir tmp, cache;
    RuntimeEnv env(tmp.Path(), cache.Path());
    const std::string path = cache.File("Ostra/Wendrake/runtime-" + Host());
    fs::create_directories(path);
    ASSERT_EQ(chmod(path.c_str(), 0700), 0);
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(XdgRuntimeDir().has_value());
}

TEST(XdgRuntimeDir, TheVariableWins) {
    test::TempDir tmp;
    RuntimeEnv env(tmp.Path(), tmp.File("cache"));
    // Set after RuntimeEnv has unset it, so the variable alone decides the result.
    setenv("XDG_RUNTIME_DIR", tmp.File("run").c_str(), 1);
    EXPECT_EQ(XdgRuntimeDir(), tmp.File("run"));
}

// Qt reads the variable; without it Qt warns and makes a folder of its own.
TEST(XdgRuntimeDir, ProvidedToQtWhenTheVariableIsMissing) {
    test::TempDir tmp, cache;
    RuntimeEnv env(tmp.Path(), cache.Path());
    const std::string fallback = cache.File("Ostra/Wendrake/runtime-" + Host());
    // The fallback is returned and also exported, so later readers of the variable see the same
    // folder.
    EXPECT_EQ(ProvideXdgRuntimeDir(), fallback);
    ASSERT_NE(std::getenv("XDG_RUNTIME_DIR"), nullptr);
    EXPECT_EQ(std::string(std::getenv("XDG_RUNTIME_DIR")), fallback);

    // With the variable already set, its value is returned and left unchanged.
    setenv("XDG_RUNTIME_DIR", tmp.File("run").c_str(), 1);
    EXPECT_EQ(ProvideXdgRuntimeDir(), tmp.File("run"));
    EXPECT_EQ(std::string(std::getenv("XDG_RUNTIME_DIR")), tmp.File("run"));
}

} // namespace
} // namespace wd
