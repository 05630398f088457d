// The upload against a real MariaDB server (tools/service_test_server.sh starts one): what lands
// in the tables after first, repeated and concurrent uploads, with odd names, over TLS, and when
// the server is gone.
#include "platform/files/file_utils.h"
#include "platform/text/text.h"
#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "support/service_test_database.h"
#include "viewer/reports/service_upload.h"
#include "viewer/reports/teskavon_flow.h"
#include "viewer/viewer_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace wd {
namespace {

using testing::Contains;
using testing::Not;

// Two installation ids. The fixture's helpers default to kId, and kOtherId appears only where a
// second installation's rows must stay apart from ours. Both reach the server through
// ServiceIdValue, the same conversion Rows uses, so the WHERE clauses match what the upload
// stored.
const std::string kId = "431000000000000017";
const std::string kOtherId = "431000000000000099";

// Each test gets its own ServiceTestDatabase built from the test settings. Without settings the
// test is skipped, or fails when ServiceServerRequired says a server must be there. Either way the
// body does not run, so every body that runs may dereference db.
class ServiceServer : public ::testing::Test {
protected:
    void SetUp() override {
        std::optional<ServiceSettings> s = test::ServiceTestSettings();
        if (!s) {
            if (test::ServiceServerRequired())
                FAIL() << "CI=true but WENDRAKE_SERVICE_TEST_CONFIG names no test server";
            GTEST_SKIP() << "no analytics test server (tools/service_test_server.sh)";
        }
        db = std::make_unique<test::ServiceTestDatabase>(*s);
    }

    // Runs one whole upload and keeps only its log. lines is cleared first, so checks after each
    // call see that upload alone. A fresh client comes from the factory each time, the null cancel
    // flag lets the run go to its end, and the member defaults to an empty ServiceMember.
    UploadOutcome Upload(const UploadInputs &in, const std::string &id = kId, ServiceMember member = {}) {
        lines.clear();
        std::unique_ptr<SqlClient> client = db->Factory()();
        return RunUpload(
            *client, db->Settings(), member, id, in, [this](const std::string &l) { lines.push_back(l); },
            nullptr);
    }
    // Counts the rows of table stored under an installation id. The table name is pasted into the
    // statement text, so only the fixed table names used here belong there; the id is bound as a
    // parameter.
    int64_t Rows(const char *table, const std::string &id = kId) {
        return db->Count(std::string("SELECT COUNT(*) FROM ") + table + " WHERE privacy_code = ?",
                         {ServiceIdValue(id)});
    }

    std::unique_ptr<test::ServiceTestDatabase> db;
    // Log lines of the latest Upload call, filled by its callback.
    std::vector<std::string> lines;
};

// Two users over six weeks give 12 rows in each table. A second upload of the same inputs must add
// and update nothing. Raising one score afterwards must update exactly that row, which the query
// then reads back as ann's week 3.
TEST_F(ServiceServer, RepeatedUploadsChangeOnlyWhatChanged) {
    UploadInputs in = test::WeeksOfUploads({"ann", "bob"}, 6, 2);
    UploadOutcome first = Upload(in);
    ASSERT_TRUE(first.connected);
    EXPECT_EQ(first.failures, 0) << testing::PrintToString(lines);
    EXPECT_EQ(Rows("yuxo_wendrake_varn_data"), 12);
    EXPECT_EQ(Rows("yuxo_wendrake_app_data"), 12);
    EXPECT_THAT(lines, Contains("12 Varn records added to database."));
    EXPECT_THAT(lines, Contains("12 App records added to database."));

    UploadOutcome second = Upload(in);
    EXPECT_EQ(second.failures, 0) << testing::PrintToString(lines);
    EXPECT_THAT(lines, Contains("0 Varn records updated in database."));
    EXPECT_THAT(lines, Contains("0 Varn records added to database."));
    EXPECT_THAT(lines, Contains("0 App records added to database."));
    EXPECT_EQ(Rows("yuxo_wendrake_varn_data"), 12);
    EXPECT_EQ(Rows("yuxo_wendrake_app_data"), 12);

    in.varn[3].Score += 1.0;
    Upload(in);
    EXPECT_THAT(lines, Contains("1 Varn records updated in database."));
    SqlResult score =
        db->Query("SELECT score FROM yuxo_wendrake_varn_data WHERE cad_username = ? AND week = ?",
                  {SqlValue::Text("ann"), SqlValue::Int(3)}, {SqlType::Double});
    ASSERT_EQ(score.rows.size(), 1u);
    EXPECT_DOUBLE_EQ(score.rows[0][0].d, in.varn[3].Score);
    // Application counts of the latest four stored weeks are rewritten, older ones left alone.
    SqlResult apps = db->Query("SELECT `prog0_elapsed` FROM yuxo_wendrake_app_data WHERE cad_username = ? "
                               "ORDER BY week",
                               {SqlValue::Text("bob")}, {SqlType::Int});
    // Rows come back in week order, so index 5 is bob's latest of six stored weeks; its elapsed
    // count is compared with the last application record's count less 2.
    ASSERT_EQ(apps.rows.size(), 6u);
    EXPECT_EQ(apps.rows[5][0].i, in.app.back().Elapsed - 2);
}

// One week set is uploaded first, then a longer one that brings columns with the prefix prog1_,
// uploaded twice. Those columns, counted through information_schema, must number exactly 2 after
// both rounds, and the app table keeps one row per week, 3 in all.
TEST_F(ServiceServer, ANewApplicationAddsItsColumnsOnce) {
    UploadInputs in = test::WeeksOfUploads({"ann"}, 2, 1);
    ASSERT_EQ(Upload(in).failures, 0);
    in = test::WeeksOfUploads({"ann"}, 3, 2);
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(Upload(in).failures, 0) << testing::PrintToString(lines);
    // In LIKE an underscore matches any single character, so it is escaped to match only a literal
    // underscore after prog1.
    EXPECT_EQ(
        db->Count("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = ? AND table_name = "
                  "'yuxo_wendrake_app_data' AND column_name LIKE 'prog1\\_%'",
                  {SqlValue::Text(db->Settings().Database)}),
        2);
    EXPECT_EQ(Rows("yuxo_wendrake_app_data"), 3);
}

// Names with quotes, a backslash, a comma and equals sign, backticks, non-ASCII bytes, and lengths
// of 60 and 52 bytes must be stored as given and found again by the second upload, leaving two
// rows per user rather than four.
TEST_F(ServiceServer, OddNamesRoundTripWithoutDuplicates) {
    const std::vector<std::string> users = {"O'Brien",
                                            "back\\slash",
                                            "a=b, c",
                                            "`tick`",
                                            "J\xC3\xBCrgen \xE2\x82\xAC",
                                            std::string(60, 'L'),
                                            std::string(48, 'x') + "\xC3\xA9\xC3\xA9"};
    UploadInputs in = test::WeeksOfUploads(users, 2, 1);
    in.appNames.push_back("Odd `App' (2).exe");
    // count is taken once, so the copies appended inside the loop are not visited again. Every
    // second record (n = 0, 2, 4, ...) gains a copy for the odd application: 14 records for 7
    // users and 2 weeks give the 7 copies the last check expects.
    for (qsizetype n = 0, count = in.app.size(); n < count; n += 2) {
        TThisAppRecord odd = in.app[n];
        odd.App = "odd `app' (2).exe";
        in.app.push_back(odd);
    }
    // Every analytics line also gets an entry for the odd application, in the same name(a,b) form
    // the other entries use.
    for (std::string &line : in.analyticsLines)
        line += "odd `app' (2).exe(1,1)";
    // The owner has member id 3 and a 60-byte name, so the stored owner text is that name plus " -
    // 3", compared below after CutUtf8 as the upload stores it.
    ServiceMember owner{3, std::string(60, 'O'), "o@x"};
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(Upload(in, kId, owner).failures, 0) << testing::PrintToString(lines);
    EXPECT_EQ(Rows("yuxo_wendrake_varn_data"), static_cast<int64_t>(users.size() * 2));
    EXPECT_EQ(Rows("yuxo_wendrake_app_data"), static_cast<int64_t>(users.size() * 2));
    // For each user two rows must carry the cut name and owner. The extra BINARY comparison
    // demands the same bytes, since a plain = under the column's collation can match names that
    // differ in case.
    for (const std::string &user : users) {
        SCOPED_TRACE(user);
        EXPECT_EQ(
            db->Count("SELECT COUNT(*) FROM yuxo_wendrake_varn_data WHERE cad_username = ? AND "
                      "yuxo_ownername = ? AND BINARY cad_username = ?",
                      {SqlValue::Text(CutUtf8(user)), SqlValue::Text(CutUtf8(owner.MemberUserName + " - 3")),
                       SqlValue::Text(CutUtf8(user))}),
            2);
    }
    // The column the query names is the record's application name without .exe, with each space,
    // backtick, quote and parenthesis as an underscore; 7 rows, one per copied record, hold a
    // positive elapsed count there.
    EXPECT_EQ(db->Count("SELECT COUNT(*) FROM yuxo_wendrake_app_data WHERE `odd__app___2__elapsed` > 0"), 7);
}

// The read side of the upload must cope with stored rows it did not write itself, inserted here
// straight into the table.
TEST_F(ServiceServer, NullsAndOverlongStoredTextsAreStillRows) {
    // A row of NULLs, and a name of 50 two-byte characters that overflows the 50-byte buffer.
    const std::string wide = [] {
        std::string s;
        // 50 passes of 2 bytes give a 100-byte string.
        for (int n = 0; n < 50; ++n)
            s += "\xC3\xA9";
        return s;
    }();
    ASSERT_TRUE(
        db->Query("INSERT INTO yuxo_wendrake_varn_data (privacy_code) VALUES (?)", {ServiceIdValue(kId)}).ok);
    ASSERT_TRUE(
        db->Query("INSERT INTO yuxo_wendrake_varn_data (privacy_code, cad_username, year, week, score) "
                  "VALUES (?, ?, 2024, 1, 1)",
                  {ServiceIdValue(kId), SqlValue::Text(wide)})
            .ok);
    ASSERT_TRUE(
        db->Query("INSERT INTO yuxo_wendrake_varn_data (privacy_code, cad_username, year, week, score) "
                  "VALUES (?, 'zed', 2024, 2, 1)",
                  {ServiceIdValue(kId)})
            .ok);
    // ServiceUpload is driven directly with a client from db->Client(). TableQueryVarnRecord must
    // return all three rows for kId in insert order: NULL text as an empty string, NULL year as 0,
    // and the long name as CutUtf8 cuts it.
    std::unique_ptr<SqlClient> client = db->Client();
    ServiceUpload upload(*client, [this](const std::string &l) { lines.push_back(l); });
    upload.SetServiceId(kId);
    std::vector<TVarnDBData> rows;
    ASSERT_TRUE(upload.TableQueryVarnRecord(rows)) << testing::PrintToString(lines);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].cad_username, "");
    EXPECT_EQ(rows[0].year, 0);
    EXPECT_EQ(rows[1].cad_username, CutUtf8(wide));
    EXPECT_EQ(rows[2].cad_username, "zed");
}

// Another installation uploads ann's three weeks first, from its own inputs. Our uploads of the
// same user and weeks must add our own 3 rows and leave its rows and scores as they were, even on
// the repeat upload.
TEST_F(ServiceServer, AnotherInstallationsRowsStayUntouched) {
    UploadInputs theirs = test::WeeksOfUploads({"ann"}, 3, 1, 5);
    ASSERT_EQ(Upload(theirs, kOtherId).failures, 0);
    UploadInputs ours = test::WeeksOfUploads({"ann"}, 3, 1);
    ASSERT_EQ(Upload(ours).failures, 0);
    ASSERT_EQ(Upload(ours).failures, 0);
    EXPECT_EQ(Rows("yuxo_wendrake_varn_data", kOtherId), 3);
    EXPECT_EQ(Rows("yuxo_wendrake_varn_data"), 3);
    SqlResult scores =
        db->Query("SELECT score FROM yuxo_wendrake_varn_data WHERE privacy_code = ? ORDER BY week",
                  {ServiceIdValue(kOtherId)}, {SqlType::Double});
    ASSERT_EQ(scores.rows.size(), 3u);
    // The +1 skips theirs.varn[0]; stored weeks in order are compared with records 1 to 3.
    for (size_t n = 0; n < 3; ++n)
        EXPECT_DOUBLE_EQ(scores.rows[n][0].d, theirs.varn[static_cast<int>(n) + 1].Score);
}

// The service finds the member although the stored name is Ann. DecideUpload then compares the
// names exactly, so it shows the username box, logs No Data Uploaded and decides on no upload.
TEST_F(ServiceServer, AStoredNameDifferingInCaseIsNoMatch) {
    ASSERT_TRUE(db->Query("INSERT INTO yuxo_users (username, email) VALUES (?, ?)",
                          {SqlValue::Text("Ann"), SqlValue::Text("ann@x")})
                    .ok);
    std::unique_ptr<SqlClient> client = db->Factory()();
    LookupOutcome found = RunLookup(*client, db->Settings(), "ann", "ann@x", [](const std::string &) {});
    ASSERT_TRUE(found.lookedUp);
    EXPECT_NE(found.member.MemberId, 0); // the server's comparison ignores case
    test::ViewerInstall install;
    FakeClock clock{46000.5};
    FakePrompter prompter;
    auto ctx = install.MakeContext(clock, prompter);
    std::vector<std::string> log;
    EXPECT_EQ(
        DecideUpload(*ctx, found.member, "ann", "ann@x", [&](const std::string &l) { log.push_back(l); }),
        UploadDecision::NoUpload);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, "The listed Username does not match.");
    EXPECT_THAT(log, Contains("No Data Uploaded."));
}

// Two threads run the same upload for the same id at once, each with its own client and log,
// sharing the read-only inputs. Three users over eight weeks give 24 rows per table, so any row
// inserted by both uploads would raise the counts.
TEST_F(ServiceServer, TwoUploadersAtOnceLeaveNoDuplicates) {
    UploadInputs in = test::WeeksOfUploads({"ann", "bob", "cy"}, 8, 2);
    UploadOutcome a, b;
    std::vector<std::string> logA, logB;
    auto run = [&](UploadOutcome &out, std::vector<std::string> &log) {
        std::unique_ptr<SqlClient> client = db->Factory()();
        out = RunUpload(
            *client, db->Settings(), {}, kId, in, [&](const std::string &l) { log.push_back(l); }, nullptr);
    };
    std::thread first(run, std::ref(a), std::ref(logA)), second(run, std::ref(b), std::ref(logB));
    first.join();
    second.join();
    EXPECT_EQ(a.failures + b.failures, 0) << testing::PrintToString(logA) << testing::PrintToString(logB);
    EXPECT_EQ(Rows("yuxo_wendrake_varn_data"), 24);
    EXPECT_EQ(Rows("yuxo_wendrake_app_data"), 24);
}

// A second connection holds the upload lock named for id; GET_LOCK with a zero wait answers 1 when
// granted. The upload must then end connected, with one failure and its own message, no
// lost-connection line and no rows. Closing holder at the end frees the lock.
TEST_F(ServiceServer, AnUploadLockHeldElsewhereEndsInItsOwnMessage) {
    // An installation of its own: the other cases upload as kId at the same time.
    const std::string id = "431000000000000055";
    std::unique_ptr<SqlClient> holder = db->Factory()();
    std::string error;
    ASSERT_TRUE(holder->Connect(db->Settings(), error)) << error;
    SqlResult held =
        holder->Run("SELECT GET_LOCK(?, 0)", {SqlValue::Text(UploadLockName(id))}, {SqlType::Int});
    ASSERT_TRUE(held.ok && held.rows.size() == 1 && held.rows[0][0].i == 1) << held.error;
    // The wait outlasts the connection's 10 s read time-out, yet the connection stays.
    UploadOutcome out = Upload(test::WeeksOfUploads({"ann"}, 1, 1), id);
    EXPECT_TRUE(out.connected);
    EXPECT_EQ(out.failures, 1);
    EXPECT_THAT(lines,
                Contains("Another upload of this installation is still running; please try again later."));
    for (const std::string &l : lines)
        EXPECT_EQ(l.find("Lost connection"), std::string::npos) << l;
    EXPECT_EQ(Rows("yuxo_wendrake_varn_data", id), 0);
    holder->Close();
}

// Binding to port 0 on the loopback address lets the system pick a free port, which getsockname
// reads back. The socket never listens and is closed, so connecting there is refused. The look-up
// must log exactly the four connection lines, and the upload must report no connection either.
TEST_F(ServiceServer, AStoppedServerGivesTheConnectionLinesOnly) {
    ServiceSettings gone = db->Settings();
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr *>(&addr), len), 0);
    ::getsockname(probe, reinterpret_cast<sockaddr *>(&addr), &len);
    gone.Port = ntohs(addr.sin_port);
    ::close(probe); // nothing listens there now
    std::unique_ptr<SqlClient> client = db->Factory()();
    std::vector<std::string> log;
    LookupOutcome out =
        RunLookup(*client, gone, "ann", "a@x", [&](const std::string &l) { log.push_back(l); });
    EXPECT_FALSE(out.connected);
    EXPECT_EQ(log, (std::vector<std::string>{"Attempting to connect...", "Unable to connect to the server.",
                                             "It may be that a restrictive firewall is in place.",
                                             "Please contact your IT specialist to request access."}));
    // The same client, after its failed connect, is used again for the upload.
    UploadOutcome up = RunUpload(
        *client, gone, {}, kId, test::WeeksOfUploads({"ann"}, 1, 1),
        [&](const std::string &l) { log.push_back(l); }, nullptr);
    EXPECT_FALSE(up.connected);
    EXPECT_THAT(log, Not(Contains("Data Successfully Uploaded.")));
}

// The TLS settings come from their own ini file but use the fixture's database, so the query runs
// where the plain connection would.
TEST_F(ServiceServer, TlsIsUsedAndItsCertificateVerified) {
    ServiceSettings tls = *test::ServiceTestSettings("AnalyticsServiceTls.ini");
    tls.Database = db->Settings().Database;
    std::unique_ptr<SqlClient> client = db->Factory()();
    std::string error;
    ASSERT_TRUE(client->Connect(tls, error)) << error;
    EXPECT_TRUE(client->TlsInUse());
    EXPECT_TRUE(client->Run("SELECT 1", {}, {SqlType::Int}).ok);
    client->Close();
    // A CA that did not sign the server's certificate: no connection.
    std::string other = Trim(
        *ReadFileBytes(JoinPath(std::getenv("WENDRAKE_SERVICE_TEST_CONFIG"), "Ostra/Wendrake/OtherCa.txt")));
    // SslCa is given the trimmed text of the CA file, not its path.
    tls.SslCa = other;
    EXPECT_FALSE(client->Connect(tls, error));
    // Plain settings to the loopback host need no TLS.
    ASSERT_TRUE(client->Connect(db->Settings(), error)) << error;
}

} // namespace
} // namespace wd
