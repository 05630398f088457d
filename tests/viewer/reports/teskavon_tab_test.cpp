// The "Teskavon" tab with a scripted database: every way "Upload Data" can go.
#include "viewer/reports/teskavon_tab.h"

#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "support/fake_sql_client.h"
#include "viewer/analytics_fixture.h"
#include "viewer/reports/analytics_upload_rows.h"
#include "viewer/reports/service_id.h"
#include "viewer/viewer_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include <sys/stat.h>

namespace wd {
namespace {

using testing::Contains;
using testing::Not;

// The password written into the settings; every log line is checked not to contain it.
const char *kPassword = "Pw-0f-the-service";

// An accepted result with the given rows and one affected row.
SqlResult Rows(std::vector<SqlRow> rows) {
    SqlResult r;
    r.ok = true;
    r.affectedRows = 1;
    r.rows = std::move(rows);
    return r;
}

// A Place_Holder record and ann's week 5, with no application records.
UploadInputs Inputs() {
    UploadInputs in;
    TThisVarnRecord holder, ann;
    holder.User = "Place_Holder";
    ann.User = "ann";
    ann.Year = 2024;
    ann.Week = 5;
    ann.Score = 2.5;
    in.varn = {holder, ann};
    return in;
}

// One tab on a scripted server. The settings file is written before the tab exists, so
// WriteSettings finds it through the key store folder. The common folder makes an installation id
// possible, and opened URLs are recorded and reported as opened. The lambdas hold this, so the
// fixture must stay where it was built.
struct TabFixture {
    TabFixture() {
        ctx = install.MakeContext(clock, prompter);
        ctx->SetupCommonFileLocation = install.common;
        ctx->openUrl = [this](const std::string &url) {
            urls.push_back(url);
            return true;
        };
        WriteSettings("WebHost=teskavon.example\r\n", 0600);
        // memberRows and failing are read when each statement runs, so a test may change them
        // after construction. Member look-ups get memberRows, the lock is granted, statements
        // starting with failing fail at Execute, and every other statement succeeds with no rows.
        server->handler = [this](const std::string &text, const std::vector<SqlValue> &) {
            if (text.rfind("SELECT id, username", 0) == 0)
                return Rows(memberRows);
            if (text.rfind("SELECT GET_LOCK", 0) == 0)
                return Rows({{SqlValue::Int(1)}});
            if (!failing.empty() && text.rfind(failing, 0) == 0) {
                SqlResult r;
                r.failedAt = SqlStage::Execute;
                r.error = "refused";
                return r;
            }
            return Rows({});
        };
        // Rows come from Inputs unless a test sets another source. The name and email boxes hold
        // ann and a@x, which the default memberRows match.
        tab = std::make_unique<TTeskavonTab>(*ctx, FakeSqlFactory(server));
        tab->SetRowsSource(Inputs);
        tab->Edit3->setText("ann");
        tab->Edit4->setText("a@x");
    }
    // Writes the settings with the loopback host and any extra lines appended, then sets mode.
    // Once the tab exists, its own SettingsPath is used.
    void WriteSettings(const std::string &extra, mode_t mode) {
        const std::string path = tab ? tab->SettingsPath() : ServiceSettingsPath(ctx->keyStore.Folder());
        test::WriteTextFile(path, std::string("[AnalyticsService]\r\nHost=127.0.0.1\r\nUser=u\r\nPassword=") +
                                      kPassword + "\r\nDatabase=d\r\n" + extra);
        ::chmod(path.c_str(), mode);
    }
    // Clicks Upload Data and polls Busy for up to 500 waits of 5 ms, 2.5 s in all, while the
    // upload runs. The last processEvents delivers updates still queued. A failed ASSERT here ends
    // only this helper, not the test.
    void Upload() {
        tab->Button3->click();
        for (int n = 0; n < 500 && tab->Busy(); ++n)
            QTest::qWait(5);
        ASSERT_FALSE(tab->Busy());
        QCoreApplication::processEvents();
    }
    std::vector<std::string> Lines() const { return tab->LogLines(); }
    // Counts statements for either table that start with INSERT.
    size_t Inserts() { return server->CallsStarting("INSERT").size(); }

    test::ViewerInstall install;
    FakeClock clock{46000.5};
    FakePrompter prompter;
    std::unique_ptr<ViewerContext> ctx;
    std::shared_ptr<FakeSqlServer> server = std::make_shared<FakeSqlServer>();
    // Member 7, whose name and email equal the boxes, so by default the upload goes ahead.
    std::vector<SqlRow> memberRows{{SqlValue::Int(7), SqlValue::Text("ann"), SqlValue::Text("a@x")}};
    std::string failing;
    std::vector<std::string> urls;
    std::unique_ptr<TTeskavonTab> tab;
};

const char *kUploadUrl = "https://teskavon.example/yuxo/index.php/file-upload";
const char *kRegisterUrl = "https://teskavon.example/yuxo/index.php/component/comprofiler/registers";

// Each case uses a fresh fixture with its own member rows and prompt answers. Boxes must appear in
// the given order. Rows are inserted and the success line logged only when uploaded, and Upload
// Data is disabled only after a success. The progress bar ends hidden. The upload page opens after
// a success, the register page when the stranger joins.
TEST(TeskavonTab, UploadDataFollowsTheMemberCheck) {
    struct Case {
        const char *name;
        std::vector<SqlRow> member;
        std::vector<MessageAnswer> answers;
        std::vector<bool> checks;
        std::vector<std::string> boxes; // texts of the boxes, in order
        bool uploaded;
        const char *url;
    } cases[] = {
        {"member",
         {{SqlValue::Int(7), SqlValue::Text("ann"), SqlValue::Text("a@x")}},
         {},
         {},
         {},
         true,
         kUploadUrl},
        {"email differs",
         {{SqlValue::Int(7), SqlValue::Text("ann"), SqlValue::Text("b@x")}},
         {},
         {},
         {"The listed Email does not match."},
         false,
         nullptr},
        {"name differs in case",
         {{SqlValue::Int(7), SqlValue::Text("Ann"), SqlValue::Text("a@x")}},
         {},
         {},
         {"The listed Username does not match."},
         false,
         nullptr},
        {"both differ",
         {{SqlValue::Int(7), SqlValue::Text("Ann"), SqlValue::Text("A@x")}},
         {},
         {},
         {"The listed Email does not match.", "The listed Username does not match."},
         false,
         nullptr},
        {"stranger joins",
         {},
         {MessageAnswer::Yes},
         {},
         {"It appears you are not a member, would you like to join?"},
         false,
         kRegisterUrl},
        {"stranger confirms",
         {},
         {MessageAnswer::No, MessageAnswer::Ok},
         {true},
         {"It appears you are not a member, would you like to join?",
          "Check the Box to confirm the Username and Email."},
         true,
         kUploadUrl},
        {"stranger does not confirm",
         {},
         {MessageAnswer::No, MessageAnswer::Ok},
         {false},
         {"It appears you are not a member, would you like to join?",
          "Check the Box to confirm the Username and Email."},
         false,
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TabFixture f;
        f.memberRows = c.member;
        f.prompter.answers = c.answers;
        f.prompter.checks = c.checks;
        f.Upload();
        std::vector<std::string> boxes;
        for (const auto &s : f.prompter.shown)
            boxes.push_back(s.text);
        EXPECT_EQ(boxes, c.boxes);
        auto lines = f.Lines();
        EXPECT_EQ(f.Inserts() > 0, c.uploaded);
        EXPECT_EQ(std::find(lines.begin(), lines.end(), "Data Successfully Uploaded.") != lines.end(),
                  c.uploaded);
        EXPECT_EQ(f.tab->Button3->isEnabled(), !c.uploaded);
        EXPECT_TRUE(f.tab->Progress->isHidden());
        EXPECT_EQ(f.urls, c.url ? std::vector<std::string>{c.url} : std::vector<std::string>{});
        if (!c.uploaded && std::string(c.name) != "stranger joins") {
            EXPECT_THAT(lines, Contains("No Data Uploaded."));
        }
        if (std::string(c.name) == "stranger joins") {
            EXPECT_THAT(
                lines,
                Contains("After your registration is confirmed please try the Upload Data button again."));
        }
        // The member's row carries id 7, the owner text name plus " - 7", and, as its fifth
        // parameter, the same installation id EnsureServiceId reads back from the common folder.
        if (std::string(c.name) == "member") { // a member's own rows carry the member id
            auto inserts = f.server->CallsStarting("INSERT INTO yuxo_wendrake_varn_data");
            ASSERT_EQ(inserts.size(), 1u);
            EXPECT_EQ(inserts[0].params[0].i, 7);
            EXPECT_EQ(inserts[0].params[1].s, "ann - 7");
            EXPECT_EQ(std::to_string(inserts[0].params[4].i), EnsureServiceId(f.install.common).id);
        }
        for (const std::string &l : lines)
            EXPECT_EQ(l.find(kPassword), std::string::npos);
    }
}

// Bad settings stop the upload before any connection: one box names the problem, and Upload Data
// stays enabled for another try.
TEST(TeskavonTab, StopsBeforeConnectingWithoutSettings) {
    struct Case {
        const char *name;
        std::string email;
        std::string settingsExtra;
        mode_t mode;
        std::string box;
    } cases[] = {
        {"open settings", "a@x", "", 0644, "readable by you only"},
        {"missing keys", "a@x", "", 0600, "lacks [AnalyticsService] Host"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TabFixture f;
        f.tab->Edit4->setText(QString::fromStdString(c.email));
        f.WriteSettings(c.settingsExtra, c.mode);
        // The file is rewritten with a User line only, so Host is the first key the problem lists.
        if (std::string(c.name) == "missing keys")
            test::WriteTextFile(f.tab->SettingsPath(), "[AnalyticsService]\r\nUser=u\r\n");
        f.Upload();
        ASSERT_EQ(f.prompter.shown.size(), 1u);
        EXPECT_NE(f.prompter.shown[0].text.find(c.box), std::string::npos) << f.prompter.shown[0].text;
        EXPECT_EQ(f.server->connects, 0);
        EXPECT_TRUE(f.tab->Button3->isEnabled());
    }
}

// Without an e-mail there is no look-up: after the warning "Upload Data" goes on with the last
// look-up's member, and at first with none, so the question whether to join follows.
TEST(TeskavonTab, WithoutEmailUploadDataGoesOnWithTheLastLookUp) {
    const char *warning = "Please enter your email";
    const char *join = "It appears you are not a member, would you like to join?";
    const char *confirm = "Check the Box to confirm the Username and Email.";
    struct Case {
        const char *name;
        bool lookUpFirst; // an upload with "a@x" first: the service holds "b@x" for ann
        std::vector<MessageAnswer> answers;
        std::vector<bool> checks;
        std::vector<std::string> boxes; // after the first upload's
        bool uploaded;
        std::vector<std::string> urls;
    } cases[] = {
        {"at first, joins", false, {MessageAnswer::Yes}, {}, {warning, join}, false, {kRegisterUrl}},
        {"at first, confirms",
         false,
         {MessageAnswer::No, MessageAnswer::Ok},
         {true},
         {warning, join, confirm},
         true,
         {kUploadUrl}},
        {"at first, does not confirm",
         false,
         {MessageAnswer::No, MessageAnswer::Ok},
         {false},
         {warning, join, confirm},
         false,
         {}},
        {"after a member's look-up", true, {}, {}, {warning, "The listed Email does not match."}, false, {}},
    };
    // The service holds b@x for ann, so a first upload with a@x stops at the email box, and before
    // skips that upload's boxes. A blank email counts as none. The second upload therefore adds no
    // look-up statement, and with no earlier member it asks whether to join.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TabFixture f;
        f.memberRows = {{SqlValue::Int(7), SqlValue::Text("ann"), SqlValue::Text("b@x")}};
        size_t before = 0;
        if (c.lookUpFirst) {
            f.Upload();
            before = f.prompter.shown.size();
        }
        // Look-ups so far; the upload without an email must add none.
        const size_t lookUps = f.server->CallsStarting("SELECT id, username").size();
        f.tab->Edit4->setText("  ");
        f.prompter.answers = c.answers;
        f.prompter.checks = c.checks;
        f.Upload();
        std::vector<std::string> boxes;
        for (size_t i = before; i < f.prompter.shown.size(); ++i)
            boxes.push_back(f.prompter.shown[i].text);
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(f.server->CallsStarting("SELECT id, username").size(), lookUps) << "no look-up";
        EXPECT_EQ(f.Inserts() > 0, c.uploaded);
        EXPECT_EQ(f.urls, c.urls);
        EXPECT_EQ(f.tab->Button3->isEnabled(), !c.uploaded);
        EXPECT_FALSE(f.tab->Busy());
    }
}

// With the server down, the log holds only the four connection lines, no box appears, and Upload
// Data stays enabled.
TEST(TeskavonTab, AServerDownGivesTheThreeLinesOnly) {
    TabFixture f;
    f.server->reachable = false;
    f.Upload();
    EXPECT_EQ(f.Lines(),
              (std::vector<std::string>{"Attempting to connect...", "Unable to connect to the server.",
                                        "It may be that a restrictive firewall is in place.",
                                        "Please contact your IT specialist to request access."}));
    EXPECT_TRUE(f.prompter.shown.empty());
    EXPECT_TRUE(f.tab->Button3->isEnabled());
}

// One refused varn insert gives no success line and a count of failed statements asking for a
// retry. Upload Data is enabled again, and no page is opened.
TEST(TeskavonTab, AFailedStatementIsNoSuccess) {
    TabFixture f;
    f.failing = "INSERT INTO yuxo_wendrake_varn_data";
    f.Upload();
    auto lines = f.Lines();
    EXPECT_THAT(lines, Not(Contains("Data Successfully Uploaded.")));
    EXPECT_THAT(lines,
                Contains("1 statement failed; the upload is not complete. Please try Upload Data again."));
    EXPECT_TRUE(f.tab->Button3->isEnabled());
    EXPECT_TRUE(f.urls.empty());
}

// A common folder that does not exist yields no installation id, so nothing is sent: no lock
// request, no insert, only No Data Uploaded.
TEST(TeskavonTab, NothingGoesWithoutAnInstallationId) {
    TabFixture f;
    f.ctx->SetupCommonFileLocation = f.install.dir.File("no-such-folder");
    f.Upload();
    EXPECT_EQ(f.Inserts(), 0u);
    EXPECT_TRUE(f.server->CallsStarting("SELECT GET_LOCK").empty());
    EXPECT_THAT(f.Lines(), Contains("No Data Uploaded."));
}

// An empty SqlClientFactory leaves Upload Data disabled, and calling its click handler directly
// still starts nothing.
TEST(TeskavonTab, WithoutTheLibraryUploadDataIsDisabled) {
    TabFixture f;
    TTeskavonTab tab(*f.ctx, SqlClientFactory());
    EXPECT_FALSE(tab.Button3->isEnabled());
    tab.Button3Click();
    EXPECT_FALSE(tab.Busy());
}

// The website button opens WebHost's /yuxo page over https and shows the address. After the
// settings are rewritten without WebHost, a click opens nothing more, and the address box shows a
// hint to add WebHost.
TEST(TeskavonTab, WebPagesNeedAWebHost) {
    TabFixture f;
    f.tab->Button2->click();
    EXPECT_EQ(f.urls, std::vector<std::string>{"https://teskavon.example/yuxo"});
    EXPECT_EQ(f.tab->WebAddress->text().toStdString(), "https://teskavon.example/yuxo");
    f.WriteSettings("", 0600);
    f.tab->Button2->click();
    EXPECT_EQ(f.urls.size(), 1u);
    EXPECT_NE(f.tab->WebAddress->text().toStdString().find("add WebHost"), std::string::npos);
}

// The name box starts from the context's owner name, and typing into the email box writes through
// to OwnerEmail at once.
TEST(TeskavonTab, TheBoxesKeepTheUsersFileOwner) {
    TabFixture f;
    f.ctx->OwnerName = "Owner Name";
    f.ctx->OwnerEmail = "owner@x";
    TTeskavonTab tab(*f.ctx, SqlClientFactory());
    EXPECT_EQ(tab.Edit3->text().toStdString(), "Owner Name");
    QTest::keyClicks(tab.Edit4, "y");
    EXPECT_EQ(f.ctx->OwnerEmail, "owner@xy");
}

// Each statement sleeps 2 ms, so the upload is still running when the checks after the click run.
// Destroying the tab must wait for it to end, so every connection opened has been closed by then.
TEST(TeskavonTab, ClosingDuringAnUploadWaitsForIt) {
    TabFixture f;
    f.server->handler = [](const std::string &text, const std::vector<SqlValue> &) {
        QThread::msleep(2);
        SqlResult r;
        r.ok = true;
        r.affectedRows = 1;
        if (text.rfind("SELECT id, username", 0) == 0)
            r.rows = {{SqlValue::Int(7), SqlValue::Text("ann"), SqlValue::Text("a@x")}};
        if (text.rfind("SELECT GET_LOCK", 0) == 0)
            r.rows = {{SqlValue::Int(1)}};
        return r;
    };
    f.tab->Button3->click();
    EXPECT_TRUE(f.tab->Busy());
    EXPECT_FALSE(f.tab->Button3->isEnabled()); // no second upload while one runs
    EXPECT_FALSE(f.tab->Progress->isHidden());
    f.tab.reset(); // must neither crash nor leave the thread running
    EXPECT_EQ(f.server->connects, f.server->closes);
}

} // namespace
} // namespace wd

namespace wd {
namespace {

// The rows an upload sends come from the analytics lines as the timer writes them: one score row
// per selected user and week, one application row per user and week with its monitored programs.
TEST(TeskavonTab, UploadSendsTheRowsOfTheAnalyticsLines) {
    TabFixture f;
    // Cy is removed, so Cy's lines send nothing. notepad.exe is not among the AppRecords and gets
    // no column, while both listed programs do.
    f.ctx->UserTable = test::Users({{"Ann", "Active"}, {"Bob", "Active"}, {"Cy", "Removed"}});
    f.ctx->AppRecords = {{"acad.exe", "", true}, {"revit.exe", "", false}};
    f.ctx->AppAnalyticsLines = test::Lines({
        test::AppLine("Ann", "2025-40", test::Item("acad.exe", 30, 60) + test::Item("notepad.exe", 5, 9)),
        test::AppLine("Bob", "2025-41", test::Item("revit.exe", 12, 48)),
        test::AppLine("Cy", "2025-41", test::Item("acad.exe", 1, 2)),
    });
    f.ctx->VarnAnalyticsLines = test::Lines({
        test::UsageLine("2025-40", "Ann", 32, 300, 400, 1800, 3600, 600, 1000),
        test::UsageLine("2025-41", "Bob", 20, 300, 600, 1000, 3600, 500, 1000),
        test::UsageLine("2025-41", "Cy", 20, 300, 600, 1000, 3600, 500, 1000),
    });
    // The inputs are built from the context by AnalyticsUploadInputs instead of the fixture's
    // Inputs.
    f.tab->SetRowsSource([&f] { return AnalyticsUploadInputs(*f.ctx, UserSelection{true, {}}); });
    f.Upload();
    EXPECT_THAT(f.Lines(), Contains("Data Successfully Uploaded."));

    auto varn = f.server->CallsStarting("INSERT INTO yuxo_wendrake_varn_data");
    ASSERT_EQ(varn.size(), 2u); // the removed user's week stays home
    std::set<std::tuple<std::string, int64_t, int64_t>> weeks;
    // Parameters 3, 5 and 6 of a varn insert are the user, year and week. Parameter 7 is the
    // session hours, the first number of the usage line, 32 for Ann.
    for (const auto &call : varn)
        weeks.insert({call.params[3].s, call.params[5].i, call.params[6].i});
    EXPECT_EQ(weeks,
              (std::set<std::tuple<std::string, int64_t, int64_t>>{{"Ann", 2025, 40}, {"Bob", 2025, 41}}));
    for (const auto &call : varn)
        if (call.params[3].s == "Ann") {
            EXPECT_NEAR(call.params[7].d, 32, 1e-9); // session hours
        }

    auto apps = f.server->CallsStarting("INSERT INTO yuxo_wendrake_app_data");
    ASSERT_EQ(apps.size(), 2u);
    // Parameters 7 and 8 of an app insert are the engaged and elapsed counts of the program's
    // item: 30 and 60 for Ann's acad.exe, 12 and 48 for Bob's revit.exe.
    for (const auto &call : apps) {
        ASSERT_GE(call.params.size(), 9u);
        if (call.params[3].s == "Ann") {
            EXPECT_NE(call.text.find("`acad_engaged`"), std::string::npos) << call.text;
            EXPECT_EQ(call.text.find("notepad"), std::string::npos); // not monitored
            EXPECT_EQ(call.params[7].i, 30);
            EXPECT_EQ(call.params[8].i, 60);
        } else {
            EXPECT_EQ(call.params[3].s, "Bob");
            EXPECT_NE(call.text.find("`revit_elapsed`"), std::string::npos) << call.text;
            EXPECT_EQ(call.params[7].i, 12);
            EXPECT_EQ(call.params[8].i, 48);
        }
    }
}

} // namespace
} // namespace wd
