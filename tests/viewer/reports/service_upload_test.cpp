// The upload's statements against a scripted database: what is sent, what is logged, and which
// failures stop what.
#include "viewer/reports/service_upload.h"

#include "support/fake_sql_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace wd {
namespace {

using testing::ElementsAre;

// Collects the log lines of one run. Log returns a callback holding this, so the Recorder must
// outlive every run it is given to.
struct Recorder {
    std::vector<std::string> lines;
    ServiceLog Log() {
        return [this](const std::string &l) { lines.push_back(l); };
    }
};

// A successful result. affectedRows defaults to 1 so writes look accepted; a case passing 0 gets
// the invalid-affected-rows line.
SqlResult Ok(std::vector<SqlRow> rows = {}, uint64_t affected = 1) {
    SqlResult r;
    r.ok = true;
    r.rows = std::move(rows);
    r.affectedRows = affected;
    return r;
}

// A result that failed at stage, with a server error number (1064 by default) and a message; ok
// keeps its constructed value.
SqlResult Failed(SqlStage stage, unsigned number = 1064, std::string error = "refused") {
    SqlResult r;
    r.failedAt = stage;
    r.errorNumber = number;
    r.error = std::move(error);
    return r;
}

// rfind starting at position 0 can only match at the start, so this is a prefix test.
bool Starts(const std::string &text, const char *prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Answers statements starting with prefix with answer; the lock is granted, the rest succeed.
FakeSqlServer::Handler Answering(const std::string &prefix, const SqlResult &answer) {
    // The prefix is checked before the lock statement, so Answering("SELECT GET_LOCK", ...)
    // replaces the granted lock. prefix and answer are copied into the lambda, which outlives this
    // call.
    return [prefix, answer](const std::string &text, const std::vector<SqlValue> &) {
        if (Starts(text, prefix.c_str()))
            return answer;
        if (Starts(text, "SELECT GET_LOCK"))
            return Ok({{SqlValue::Int(1)}});
        return Ok();
    };
}

// A Place_Holder record followed by ann's week 5 with score 1.5, and one acad.exe record with
// engaged 3 and elapsed 4. Only ann's record becomes a varn insert in the tests below.
UploadInputs SampleInputs() {
    UploadInputs in;
    TThisVarnRecord holder;
    holder.User = "Place_Holder";
    TThisVarnRecord ann;
    ann.User = "ann";
    ann.Year = 2024;
    ann.Week = 5;
    ann.Score = 1.5;
    in.varn = {holder, ann};
    TThisAppRecord app;
    app.User = "ann";
    app.App = "acad.exe";
    app.Year = 2024;
    app.Week = 5;
    app.Engaged = 3;
    app.Elapsed = 4;
    in.app = {app};
    in.appNames = {"acad.exe"};
    in.analyticsLines = {"P03?ann2024-05=acad.exe(3,4)"};
    return in;
}

// Loopback settings; the password's value is checked never to appear in the log.
ServiceSettings Settings() {
    ServiceSettings s;
    s.Host = "127.0.0.1";
    s.User = "u";
    s.Password = "pw-never-logged";
    s.Database = "d";
    return s;
}

// An unreachable server gives exactly the four connection lines and no statement, for the look-up
// and the upload alike.
TEST(ServiceUpload, NoConnectionLogsThreeLinesAndSendsNothing) {
    auto server = std::make_shared<FakeSqlServer>();
    server->reachable = false;
    FakeSqlClient client(server);
    Recorder rec;
    LookupOutcome out = RunLookup(client, Settings(), "ann", "a@x", rec.Log());
    EXPECT_FALSE(out.connected);
    EXPECT_THAT(rec.lines, ElementsAre("Attempting to connect...", "Unable to connect to the server.",
                                       "It may be that a restrictive firewall is in place.",
                                       "Please contact your IT specialist to request access."));
    EXPECT_TRUE(server->Calls().empty());
    UploadOutcome up = RunUpload(client, Settings(), {}, "1", SampleInputs(), rec.Log(), nullptr);
    EXPECT_FALSE(up.connected);
    EXPECT_TRUE(server->Calls().empty());
}

// The server answers two rows, and the member is taken from the last one: id 5, name Ann. The
// quote-laden name goes as a bound parameter, cut as CutUtf8 cuts it, never into the statement
// text, and the connection is closed once.
TEST(ServiceUpload, LookupBindsTheNamesAndTheLastRowWins) {
    auto server = std::make_shared<FakeSqlServer>();
    server->handler = [](const std::string &, const std::vector<SqlValue> &) {
        return Ok({{SqlValue::Int(4), SqlValue::Text("ann"), SqlValue::Text("a@x")},
                   {SqlValue::Int(5), SqlValue::Text("Ann"), SqlValue::Text("a@x")}});
    };
    FakeSqlClient client(server);
    Recorder rec;
    const std::string name = "O'Neil' OR '1'='1" + std::string(40, 'x');
    LookupOutcome out = RunLookup(client, Settings(), name, "a@x", rec.Log());
    ASSERT_TRUE(out.lookedUp);
    EXPECT_EQ(out.member.MemberId, 5);
    EXPECT_EQ(out.member.MemberUserName, "Ann");
    auto calls = server->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "SELECT id, username, email FROM yuxo_users WHERE username = ? AND email = ?");
    EXPECT_EQ(calls[0].params[0].s, CutUtf8(name));
    EXPECT_EQ(server->closes, 1);
}

// For each stage a statement can fail at, the look-up stays connected, finds no member, logs that
// stage's own line and still ends with Preparation completed. The handler captures c by reference,
// which holds because the look-up runs inside the loop body.
TEST(ServiceUpload, LookupFailuresAreNamedAndNotALookup) {
    struct Case {
        SqlStage stage;
        const char *line;
    } cases[] = {{SqlStage::Init, "Unable to Prepare"},
                 {SqlStage::Prepare, "SELECT failed - A"},
                 {SqlStage::Execute, "EXCECUTE failed - B"},
                 {SqlStage::BindResult, "mysql_stmt_bind_result() failed"},
                 {SqlStage::Store, "mysql_stmt_store_result() failed"}};
    for (const Case &c : cases) {
        auto server = std::make_shared<FakeSqlServer>();
        server->handler = [&](const std::string &, const std::vector<SqlValue> &) { return Failed(c.stage); };
        FakeSqlClient client(server);
        Recorder rec;
        LookupOutcome out = RunLookup(client, Settings(), "ann", "a@x", rec.Log());
        EXPECT_TRUE(out.connected);
        EXPECT_FALSE(out.lookedUp);
        EXPECT_THAT(rec.lines, testing::Contains(c.line));
        EXPECT_EQ(rec.lines.back(), "Preparation completed");
    }
}

// With every statement accepted, the run starts with GET_LOCK and ends with RELEASE_LOCK. The one
// varn insert carries member id 7 as its first parameter and the installation id, as an integer,
// as its fifth. The application brings two ALTER TABLE statements and one app insert.
TEST(ServiceUpload, AFirstUploadInsertsBothTablesUnderTheLock) {
    auto server = std::make_shared<FakeSqlServer>();
    FakeSqlClient client(server);
    Recorder rec;
    UploadOutcome out = RunUpload(client, Settings(), {7, "ann", "a@x"}, "123456789012345678", SampleInputs(),
                                  rec.Log(), nullptr);
    EXPECT_TRUE(out.connected);
    EXPECT_EQ(out.failures, 0);
    std::vector<std::string> texts;
    for (const auto &c : server->Calls())
        texts.push_back(c.text.substr(0, 30));
    ASSERT_GE(texts.size(), 8u);
    EXPECT_TRUE(Starts(texts.front(), "SELECT GET_LOCK"));
    EXPECT_TRUE(Starts(texts.back(), "SELECT RELEASE_LOCK"));
    auto varnInserts = server->CallsStarting("INSERT INTO yuxo_wendrake_varn_data");
    ASSERT_EQ(varnInserts.size(), 1u);
    EXPECT_EQ(varnInserts[0].params[0].i, 7); // the member's own row
    EXPECT_EQ(varnInserts[0].params[4].i, 123456789012345678);
    EXPECT_EQ(server->CallsStarting("ALTER TABLE").size(), 2u);
    EXPECT_EQ(server->CallsStarting("INSERT INTO yuxo_wendrake_app_data").size(), 1u);
    EXPECT_THAT(rec.lines, testing::Contains("Adding record ann Week 5"));
    EXPECT_THAT(rec.lines, testing::Contains("1 Varn records added to database."));
    EXPECT_THAT(rec.lines, testing::Contains("1 App records added to database."));
    for (const std::string &l : rec.lines)
        EXPECT_EQ(l.find("pw-never-logged"), std::string::npos);
}

// The two table reads differ by score: the varn read selects it, and the app read ends at week. A
// failure of one read stops that table's inserts and is logged, while the other table still gets
// its one insert.
TEST(ServiceUpload, AFailedReadUploadsNothingOfItsTable) {
    for (const char *failing :
         {"SELECT id, user_id, yuxo_ownername, yuxo_username, cad_username, year, week, score",
          "SELECT id, user_id, yuxo_ownername, yuxo_username, cad_username, year, week FROM"}) {
        auto server = std::make_shared<FakeSqlServer>();
        server->handler = Answering(failing, Failed(SqlStage::Execute));
        FakeSqlClient client(server);
        Recorder rec;
        UploadOutcome out = RunUpload(client, Settings(), {}, "1", SampleInputs(), rec.Log(), nullptr);
        EXPECT_GT(out.failures, 0);
        const bool varn = std::string(failing).find("score") != std::string::npos;
        EXPECT_EQ(server->CallsStarting("INSERT INTO yuxo_wendrake_varn_data").size(), varn ? 0u : 1u);
        EXPECT_EQ(server->CallsStarting("INSERT INTO yuxo_wendrake_app_data").size(), varn ? 1u : 0u);
        EXPECT_THAT(rec.lines, testing::Contains(varn ? "EXCECUTE failed - F" : "EXCECUTE failed - D"));
    }
}

// An ALTER refused because the column exists is no failure. Any other error number, here 1142,
// counts once for each of the two ALTER statements, giving 2.
TEST(ServiceUpload, ExistingColumnsAreNoFailureButOtherRefusalsAre) {
    for (unsigned number : {kErrorDuplicateColumn, 1142u}) {
        auto server = std::make_shared<FakeSqlServer>();
        server->handler = Answering("ALTER", Failed(SqlStage::Execute, number, "column"));
        FakeSqlClient client(server);
        Recorder rec;
        UploadOutcome out = RunUpload(client, Settings(), {}, "1", SampleInputs(), rec.Log(), nullptr);
        EXPECT_EQ(out.failures, number == kErrorDuplicateColumn ? 0 : 2);
    }
}

// Each case makes one kind of statement go wrong and expects at least one failure and its own log
// line: an insert affecting 0 rows, insert failures at three stages, an app insert the server
// rejects, and a lock answer of 0.
TEST(ServiceUpload, FailedWritesAreCounted) {
    struct Case {
        const char *prefix;
        SqlResult answer;
        const char *line;
    } cases[] = {
        {"INSERT INTO yuxo_wendrake_varn_data", Ok({}, 0), "invalid affected rows by MySQL"},
        {"INSERT INTO yuxo_wendrake_varn_data", Failed(SqlStage::Prepare), "INSERT failed - L"},
        {"INSERT INTO yuxo_wendrake_varn_data", Failed(SqlStage::Init), "mysql_stmt_init(), out of memory"},
        {"INSERT INTO yuxo_wendrake_varn_data", Failed(SqlStage::Execute), "EXCECUTE failed - M"},
        {"INSERT INTO yuxo_wendrake_app_data", Failed(SqlStage::Execute, 1054, "Unknown column"),
         "App insert of ann week 5 failed: Unknown column"},
        {"SELECT GET_LOCK", Ok({{SqlValue::Int(0)}}),
         "Another upload of this installation is still running; please try again later."},
    };
    for (const Case &c : cases) {
        auto server = std::make_shared<FakeSqlServer>();
        server->handler = Answering(c.prefix, c.answer);
        FakeSqlClient client(server);
        Recorder rec;
        UploadOutcome out = RunUpload(client, Settings(), {}, "1", SampleInputs(), rec.Log(), nullptr);
        EXPECT_GE(out.failures, 1) << c.line;
        EXPECT_THAT(rec.lines, testing::Contains(c.line));
    }
}

// Both reads return a stored row for ann's week 5: id 31 with score 1.25, and id 41. The changed
// score needs one varn update, whose parameters 12 and 13 are row id 31 and installation id 77,
// logged with three decimals. The stored application week gets one update naming the acad columns,
// and nothing is inserted.
TEST(ServiceUpload, UpdatesChangedScoresAndStoredApplicationWeeks) {
    auto server = std::make_shared<FakeSqlServer>();
    server->handler = [](const std::string &text, const std::vector<SqlValue> &) {
        if (Starts(text, "SELECT GET_LOCK"))
            return Ok({{SqlValue::Int(1)}});
        if (Starts(text, "SELECT id") && text.find("score FROM") != std::string::npos)
            return Ok(
                {{SqlValue::Int(31), SqlValue::Int(0), SqlValue::Text(""), SqlValue::Text("ann"),
                  SqlValue::Text("ann"), SqlValue::Int(2024), SqlValue::Int(5), SqlValue::Double(1.25)}});
        if (Starts(text, "SELECT id"))
            return Ok({{SqlValue::Int(41), SqlValue::Int(0), SqlValue::Text(""), SqlValue::Text("ann"),
                        SqlValue::Text("ann"), SqlValue::Int(2024), SqlValue::Int(5)}});
        return Ok();
    };
    FakeSqlClient client(server);
    Recorder rec;
    UploadOutcome out = RunUpload(client, Settings(), {}, "77", SampleInputs(), rec.Log(), nullptr);
    EXPECT_EQ(out.failures, 0);
    auto varnUpdates = server->CallsStarting("UPDATE yuxo_wendrake_varn_data");
    ASSERT_EQ(varnUpdates.size(), 1u);
    EXPECT_EQ(varnUpdates[0].params[12].i, 31);
    EXPECT_EQ(varnUpdates[0].params[13].i, 77);
    EXPECT_THAT(rec.lines, testing::Contains("Updating ann week 5 score from 1.250 to 1.500"));
    auto appUpdates = server->CallsStarting("UPDATE yuxo_wendrake_app_data");
    ASSERT_EQ(appUpdates.size(), 1u);
    EXPECT_EQ(
        appUpdates[0].text,
        "UPDATE yuxo_wendrake_app_data SET `acad_engaged`=?, `acad_elapsed`=? WHERE id=? AND privacy_code=?");
    EXPECT_TRUE(server->CallsStarting("INSERT").empty());
}

TEST(ServiceUpload, ACancelStopsBetweenStatements) {
    auto server = std::make_shared<FakeSqlServer>();
    FakeSqlClient client(server);
    Recorder rec;
    // Set before the run starts, the cancel stops the upload before any insert. The lock is still
    // released once, and the run counts as failed.
    std::atomic<bool> cancel{true};
    UploadOutcome out = RunUpload(client, Settings(), {}, "1", SampleInputs(), rec.Log(), &cancel);
    EXPECT_GT(out.failures, 0);
    EXPECT_TRUE(server->CallsStarting("INSERT").empty());
    EXPECT_EQ(server->CallsStarting("SELECT RELEASE_LOCK").size(), 1u);
}

} // namespace
} // namespace wd
