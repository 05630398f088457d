// A desktop with a thumbnailer of its own, in a data folder of its own (first in $XDG_DATA_DIRS,
// which tests keep free of the machine's thumbnailers) and a thumbnail cache of its own ($XDG_CACHE_HOME): a
// MIME package gives ".dwg" a made-up type, and the thumbnailer of that type is a script that notes each run
// and its arguments and copies a green 300 x 150 picture to its output. A drawing whose bytes start with
// "HANG" makes it hang, one starting with "FAIL" makes it fail.
#pragma once

#include "platform/text/text.h"
#include "support/test_support.h"
#include "viewer/main/thumbnails/thumbnail_cache.h"

#include <QImage>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace wd::test {

inline constexpr const char *kFakeDrawingType = "application/x-wendrake-test-drawing";
inline constexpr QRgb kThumbnailerGreen = qRgb(0, 160, 0);

class FakeThumbnailer {
public:
    FakeThumbnailer() : share(dir.File("share")), cache(dir.File("cache")), runs(dir.File("runs")) {
        for (const char *name : {"XDG_DATA_DIRS", "XDG_CACHE_HOME"}) {
            const char *v = std::getenv(name);
            saved_.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
        }
        std::filesystem::create_directories(share + "/mime/packages");
        std::filesystem::create_directories(share + "/thumbnailers");
        WriteTextFile(
            share + "/mime/packages/wendrake-test.xml",
            std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                        "  <mime-type type=\"") +
                kFakeDrawingType +
                "\">\n    <comment>Test drawing</comment>\n"
                "    <glob pattern=\"*.dwg\" weight=\"100\"/>\n  </mime-type>\n</mime-info>\n");
        QImage green(300, 150, QImage::Format_RGB32);
        green.fill(kThumbnailerGreen);
        green.save(QString::fromStdString(dir.File("green.png")), "PNG");
        script = dir.File("fake-thumbnailer");
        WriteTextFile(script, "#!/bin/sh\n"
                              "# -s SIZE INPUT OUTPUT URI\n"
                              "printf '%s\\n' \"$3\" >> '" +
                                  runs + "'\nprintf '%s\\n' \"$@\" > '" + dir.File("args") +
                                  "'\n"
                                  "case \"$(head -c 4 \"$3\")\" in\n"
                                  "HANG) while :; do sleep 1; done ;;\n"
                                  "FAIL) exit 1 ;;\n"
                                  "esac\n"
                                  "cp '" +
                                  dir.File("green.png") + "' \"$4\"\n");
        chmod(script.c_str(), 0755);
        WriteTextFile(share + "/thumbnailers/wendrake-test.thumbnailer",
                      "[Thumbnailer Entry]\nTryExec=" + script + "\nExec=" + script +
                          " -s %s %i %o %u\nMimeType=" + kFakeDrawingType + ";\n");
        const std::string dataDirs = saved_[0].second ? share + ":" + *saved_[0].second : share;
        setenv("XDG_DATA_DIRS", dataDirs.c_str(), 1);
        setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    }
    ~FakeThumbnailer() {
        for (const auto &[name, value] : saved_)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }
    FakeThumbnailer(const FakeThumbnailer &) = delete;
    FakeThumbnailer &operator=(const FakeThumbnailer &) = delete;

    // How often the thumbnailer ran on the file.
    int RunsOf(const std::string &path) const {
        const std::vector<std::string> lines = SplitLines(ReadTextFile(runs));
        return static_cast<int>(std::count(lines.begin(), lines.end(), path));
    }
    // The arguments of its last run.
    std::vector<std::string> LastArgs() const { return SplitLines(ReadTextFile(dir.File("args"))); }
    std::string LargeEntry(const std::string &path) const {
        return cache + "/thumbnails/large/" + KeyOfFile(path)->name;
    }
    std::string FailEntry(const std::string &path) const {
        return cache + "/thumbnails/fail/wendrakeview-" WENDRAKE_VERSION "/" + KeyOfFile(path)->name;
    }

    TempDir dir;
    std::string share, cache, runs, script;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace wd::test
