// The real viewer copied into a private folder with its install and timer settings files, a
// common folder and private XDG folders: what the viewer's process tests start.
#pragma once

#include "desktop/xvfb_fixture.h"
#include "support/test_support.h"

#include <filesystem>
#include <map>
#include <string>

namespace wd::test {

struct ViewerInstallation {
    // monitored: the lines of the timer settings' [Applications] and [FileExtensions] sections.
    explicit ViewerInstallation(const std::string &privacyCode = "1234567",
                                const std::string &monitored = "[Applications]\r\nacad.exe=1\r\n"
                                                               "[FileExtensions]\r\n*.dwg=1\r\n*.dxf=1\r\n") {
        bin = dir.File("bin");
        std::filesystem::create_directories(bin);
        program = CopyExecutable(BinFolder() + "/WendrakeView", bin, "WendrakeView");
        const std::string common = dir.File("common");
        WriteTextFile(bin + "/Configure/SetUp.ini", "[Install]\r\nLogProgramLocation=" + dir.File("timer") +
                                                        "\r\nCommonFileLocation=" + common +
                                                        "\r\nPrivacyCode=" + privacyCode + "\r\n");
        WriteTextFile(dir.File("timer/Configure/Wendrake.ini"), "[Install]\r\nCommonFileLocation=" + common +
                                                                    "\r\nPrivacyCode=" + privacyCode +
                                                                    "\r\n" + monitored);
        std::filesystem::create_directories(common);
    }
    std::map<std::string, std::string> Env() const {
        return {{"XDG_CONFIG_HOME", dir.File("config")},
                {"XDG_DATA_HOME", dir.File("data")},
                {"QT_QPA_PLATFORM", "xcb"}};
    }
    TempDir dir;
    std::string bin, program;
};

} // namespace wd::test
