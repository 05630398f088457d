/*
 * Sets up what the viewer tests share: one QApplication for the whole test program, registered as
 * a gtest global environment, plus a temporary viewer installation with its SetUp.ini and
 * Wendrake.ini, a context built over it, and helpers that spin the event loop and build history
 * items. MakeContext points this process's XDG config and data variables at the installation, so
 * later code in the same process that reads them finds its folders.
 */
#include "viewer/viewer_fixture.h"

#include "platform/files/paths.h"
#include "platform/text/format.h"

#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace wd::test {

namespace {

// Widgets need one QApplication for the whole test program (offscreen under ctest).
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // argc and argv are static because QApplication keeps references to them for its whole
        // life; locals would dangle once SetUp returns.
        static int argc = 1;
        static char name[] = "test_viewer";
        static char *argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    // The QApplication is destroyed after all tests have run, before gtest's program exits.
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

// Registration happens during static initialisation, so the environment exists before the tests
// run; gtest takes ownership of the pointer.
[[maybe_unused]] ::testing::Environment *const qtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

void UseDrawingsOf(ViewerContext &ctx, const std::string &privacyCode) {
    ctx.common.settings.PrivacyCode = privacyCode;
    // The prefix is the code followed by "WD4_": code 1234567 gives "1234567WD4_".
    ctx.common.settings.LinePrefix = privacyCode + "WD4_";
    ctx.common.ExtensionList.Add("*.dwg");
    // The .dwg extension is set in all three places the context keeps extensions, with bars around
    // it in the filter text.
    ctx.ExtRecords = {{".dwg", true}};
    ctx.ExtFilterText = "|.dwg|";
}

void SpinUntil(const std::function<bool()> &done) {
    QElapsedTimer t;
    t.start();
    // Polls done between event-loop passes of up to 20 ms and gives up after 10000 ms, so the
    // caller must still check the condition.
    while (!done() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

ViewerInstall::ViewerInstall() {
    bin = dir.File("bin");
    timer = dir.File("timer");
    common = dir.File("common");
    config = dir.File("config");
    data = dir.File("data");
    for (const std::string &f : {bin, timer, common, config, data})
        std::filesystem::create_directories(f);
    // Both files use CRLF line ends and name the same common folder and privacy code 1234567.
    WriteSetup("LogProgramLocation=" + timer + "\r\nCommonFileLocation=" + common +
               "\r\nPrivacyCode=1234567\r\n");
    WriteSettings("[Install]\r\nCommonFileLocation=" + common +
                  "\r\nPrivacyCode=1234567\r\n"
                  "[Applications]\r\nacad.exe=1\r\nnotepad.exe=0\r\n"
                  "[FileExtensions]\r\n*.dwg=1\r\n*.dxf=0\r\n");
}

void ViewerInstall::WriteSetup(const std::string &body) {
    // SetUp.ini lives under bin/Configure; the [Install] header is always prepended, so body holds
    // only key lines.
    WriteTextFile(bin + "/Configure/SetUp.ini", "[Install]\r\n" + body);
}

void ViewerInstall::WriteSettings(const std::string &body) {
    WriteTextFile(timer + "/Configure/Wendrake.ini", body);
}

std::unique_ptr<ViewerContext> ViewerInstall::MakeContext(const Clock &clock, Prompter &prompter) const {
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    auto ctx = std::make_unique<ViewerContext>(clock, prompter, KeyStore(config + "/Ostra/Wendrake"));
    ctx->ViewerProgramPath = bin + "/WendrakeView";
    ctx->ViewerProgramFolder = bin;
    return ctx;
}

THistory HistoryItem(const std::string &user, int day, std::vector<std::string> spans) {
    THistory h;
    h.User = user;
    // The day number is stored as text through DaySerialText.
    h.DayNo = DaySerialText(day);
    h.Segments = std::move(spans);
    return h;
}

} // namespace wd::test
