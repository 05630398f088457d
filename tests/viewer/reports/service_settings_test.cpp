// The analytics service's settings file and the installation id.
#include "viewer/reports/service_id.h"
#include "viewer/reports/service_settings.h"

#include "platform/files/file_utils.h"
#include "platform/text/text.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace wd {
namespace {

// Writes body to AnalyticsService.ini in folder, replacing any earlier file, then sets its mode.
// The stream is a temporary, so it is flushed and closed at the end of its statement, before
// chmod; setting the mode afterwards makes it exact whatever the umask.
std::string WriteIni(const std::string &folder, const std::string &body, mode_t mode) {
    const std::string path = folder + "/AnalyticsService.ini";
    std::ofstream(path, std::ios::trunc) << body;
    ::chmod(path.c_str(), mode);
    return path;
}

// Lines end in CRLF, the password contains a space, and there is no Port line, so the test expects
// the default of 3306.
const char *kFull = "[AnalyticsService]\r\nHost=db.example.com\r\nUser=u\r\nPassword=secret pw\r\n"
                    "Database=d\r\nWebHost=www.example.com\r\n";

TEST(ServiceSettings, ReadsAPrivateFile) {
    test::TempDir dir;
    ServiceSettingsRead r = LoadServiceSettings(WriteIni(dir.Path(), kFull, 0600));
    ASSERT_TRUE(r.settings) << r.problem;
    EXPECT_EQ(r.settings->Host, "db.example.com");
    EXPECT_EQ(r.settings->Port, 3306);
    EXPECT_EQ(r.settings->Password, "secret pw");
    EXPECT_TRUE(TlsRequired(*r.settings)); // not a loopback host
    EXPECT_EQ(ServicePageUrl(*r.settings, "/yuxo"), "https://www.example.com/yuxo");
}

// Each case must give no settings and a problem text naming the cause: group or other permission
// bits, missing keys, an unknown Tls value, or a port above 65535. No problem text may contain the
// password. A missing file's problem names its path.
TEST(ServiceSettings, RefusesWhatItCannotTrust) {
    test::TempDir dir;
    struct Case {
        std::string body;
        mode_t mode;
        std::string problemPart;
    } cases[] = {
        {kFull, 0644, "readable by you only"},
        {kFull, 0640, "readable by you only"},
        {kFull, 0602, "readable by you only"},
        {"[AnalyticsService]\nHost=h\nUser=u\n", 0600, "lacks [AnalyticsService] Password, Database"},
        {std::string(kFull) + "Tls=maybe\n", 0600, "Tls=maybe"},
        {std::string(kFull) + "Port=70000\n", 0600, "invalid Port"},
    };
    for (const Case &c : cases) {
        ServiceSettingsRead r = LoadServiceSettings(WriteIni(dir.Path(), c.body, c.mode));
        EXPECT_FALSE(r.settings) << c.problemPart;
        EXPECT_NE(r.problem.find(c.problemPart), std::string::npos) << r.problem;
        EXPECT_EQ(r.problem.find("secret"), std::string::npos);
    }
    ServiceSettingsRead missing = LoadServiceSettings(dir.Path() + "/none.ini");
    EXPECT_NE(missing.problem.find(dir.Path() + "/none.ini"), std::string::npos);
}

// Any 127.x.y.z address, localhost and ::1 count as loopback; a name that only begins with
// localhost, other addresses and ::2 do not. Tls=Required forces TLS even to a loopback host.
TEST(ServiceSettings, LoopbackHostsNeedNoTlsUnlessRequired) {
    for (const char *host : {"localhost", "127.0.0.1", "127.1.2.3", "::1"})
        EXPECT_TRUE(IsLoopbackHost(host)) << host;
    for (const char *host : {"128.0.0.1", "localhost.example.com", "10.0.0.1", "::2"})
        EXPECT_FALSE(IsLoopbackHost(host)) << host;
    ServiceSettings s;
    s.Host = "127.0.0.1";
    EXPECT_FALSE(TlsRequired(s));
    s.Tls = TlsMode::Required;
    EXPECT_TRUE(TlsRequired(s));
}

// The second call finds the file the first one wrote and returns the same id, which the file holds
// apart from surrounding whitespace.
TEST(ServiceId, MadeOnceAndSharedByEveryCaller) {
    test::TempDir common;
    ServiceIdResult first = EnsureServiceId(common.Path());
    ASSERT_FALSE(first.id.empty()) << first.problem;
    EXPECT_TRUE(IsServiceId(first.id));
    EXPECT_EQ(EnsureServiceId(common.Path()).id, first.id);
    EXPECT_EQ(Trim(*ReadFileBytes(ServiceIdPath(common.Path()))), first.id);
}

// A file holding no valid id is left byte for byte as it was; the call returns no id and a reason
// instead of replacing it.
TEST(ServiceId, ForeignContentIsKeptAndNothingIsMade) {
    test::TempDir common;
    ASSERT_TRUE(ForceDirectoryPath(common.Path() + "/Analytics"));
    std::ofstream(ServiceIdPath(common.Path())) << "not an id\n";
    ServiceIdResult r = EnsureServiceId(common.Path());
    EXPECT_TRUE(r.id.empty());
    EXPECT_FALSE(r.problem.empty());
    EXPECT_EQ(*ReadFileBytes(ServiceIdPath(common.Path())), "not an id\n");
}

// Both an empty folder name and a folder that does not exist give no id and a reason.
TEST(ServiceId, AMissingCommonFolderGivesAReason) {
    test::TempDir dir;
    for (const std::string &folder : {std::string(), dir.Path() + "/missing"}) {
        ServiceIdResult r = EnsureServiceId(folder);
        EXPECT_TRUE(r.id.empty());
        EXPECT_FALSE(r.problem.empty());
    }
}

} // namespace
} // namespace wd
