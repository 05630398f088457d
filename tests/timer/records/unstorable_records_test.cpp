// Records whose enciphered bytes may hold a line break: file and user names of some scripts
// (Armenian and Persian letters mixed) leave a CR, LF or NUL under every salt.
#include "platform/settings/string_list.h"
#include "shared/line_cipher.h"
#include "shared/records.h"
#include "timer/record_fixture.h"

#include <gtest/gtest.h>

#include <random>

namespace wd {
namespace {

using test::kPrivacyCode;
using test::RecordFixture;

std::vector<std::string> Records(const RecordFixture &f, RecordKind kind) {
    return LoadRecordLines(RecordFilePath(f.dir.Path(), kind), kPrivacyCode, kind).Lines();
}

bool Storable(const std::string &plain, LineBreaks breaks) {
    FixedSaltSource salts({0});
    return LineSurvives(EncipherNewLine(plain, kPrivacyCode, salts, breaks), breaks);
}

// Names of the letters, from a fixed seed, for which build(name) gives a line that no salt stores
// without a CR, LF or NUL, but one salt stores for a reader that ends lines at breaks.
std::vector<std::string> HostileNames(const std::vector<std::string> &letters, LineBreaks breaks,
                                      size_t count,
                                      const std::function<std::string(const std::string &)> &build) {
    std::mt19937 gen(11);
    std::vector<std::string> names;
    for (int tries = 0; tries < 50000 && names.size() < count; ++tries) {
        std::string name;
        int length = 40 + static_cast<int>(gen() % 120);
        for (int i = 0; i < length; ++i)
            name += letters[gen() % letters.size()];
        std::string line = build(name);
        if (!Storable(line, LineBreaks::CrLfNul) && Storable(line, breaks))
            names.push_back(name);
    }
    return names;
}

// Their UTF-8 lead bytes plus a salt digit wrap to CR or LF.
const std::vector<std::string> kArmenianAndPersian = {"Ա", "Բ", "Վ", "Ր", "ա", "ժ", "ն", "ր", "ֆ", "ا",
                                                      "ب", "پ", "ت", "چ", "ح", "ر", "س", "ش", "ع", "ف",
                                                      "ق", "ک", "گ", "ل", "م", "ن", "و", "ی", "ه"};
// Greek and Cyrillic lead bytes wrap to NUL, Armenian and Hebrew ones to CR or LF.
const std::vector<std::string> kGreekCyrillicArmenianHebrew = {"Α", "ω", "Д", "я", "Ա", "ա", "ր", "א"};

void SetActivity(RecordFixture &f, const std::string &fileName) {
    f.state.session.ActivityText = fileName + "|Drawing";
    f.state.session.ActivityInfo = "";
    f.state.session.ActivityStart = f.clock.Now() - EncodeTime(0, 30, 0, 0);
    f.state.session.ActivityElapsed = EncodeTime(0, 30, 0, 0);
}

std::string ActivityLine(const RecordFixture &f) {
    return ActivityRecordLine(f.state.common.CurrentUser, f.state.session.ActivityText,
                              f.state.session.ActivityInfo, f.state.session.ActivityStart,
                              f.state.session.ActivityElapsed);
}

TEST(UnstorableRecords, ActivitiesOfHostileFileNamesAreReadBack) {
    RecordFixture f;
    auto names = HostileNames(kArmenianAndPersian, LineBreaks::Lf, 10, [&](const std::string &n) {
        SetActivity(f, n + ".dwg");
        return ActivityLine(f);
    });
    ASSERT_EQ(names.size(), 10u) << "too few hostile names found";
    std::vector<std::string> lines;
    testing::internal::CaptureStderr();
    for (const auto &name : names) {
        SetActivity(f, name + ".dwg");
        lines.push_back(ActivityLine(f));
        WriteActivityRecord(f.state);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    StringList sorted(true);
    for (const auto &line : lines)
        sorted.Add(line);
    EXPECT_EQ(Records(f, RecordKind::Activity), sorted.Lines());
    EXPECT_TRUE(f.state.records.Pending.Activities.empty());
}

TEST(UnstorableRecords, ASessionOfAHostileUserNameIsReadBackByBothReaders) {
    RecordFixture f;
    f.state.session.SessionStart = f.clock.Now() - EncodeTime(1, 0, 0, 0);
    f.state.session.SessionEnd = f.clock.Now();
    auto users = HostileNames(kGreekCyrillicArmenianHebrew, LineBreaks::CrLf, 10, [&](const std::string &n) {
        f.state.common.CurrentUser = n;
        return BuildSessionRecord(*f.state.clock, f.state.common, f.state.session);
    });
    ASSERT_EQ(users.size(), 10u) << "too few hostile names found";
    StringList records(true);
    for (const auto &user : users) {
        f.state.common.CurrentUser = user;
        records.Add(BuildSessionRecord(*f.state.clock, f.state.common, f.state.session));
        WriteSessionRecord(f.state, BuildSessionRecord(*f.state.clock, f.state.common, f.state.session));
    }
    EXPECT_EQ(Records(f, RecordKind::Session), records.Lines());
    // The viewer's session view reads the file through StringList, which ends lines at CR too.
    StringList viewer;
    ASSERT_TRUE(viewer.LoadFromFile(RecordFilePath(f.dir.Path(), RecordKind::Session)));
    DecipherLines(viewer, kPrivacyCode, true);
    EXPECT_EQ(viewer.Lines(), records.Lines());
    EXPECT_TRUE(f.state.records.Pending.Sessions.empty());
}

TEST(UnstorableRecords, ARecordNoSaltCanStoreIsReportedAndKeptPending) {
    RecordFixture f;
    // Lead bytes 0xD1 to 0xDA in every position class: each salt digit gives one of them an LF.
    const char *letters[] = {"р", "Ҁ", "Ӏ", "Ԁ", "Հ", "ր", "׀", "؀", "ـ", "ڀ"};
    std::string name;
    for (int i = 0; i < 90; ++i)
        name += letters[(i / 9) % 10];
    SetActivity(f, name);
    std::string line = ActivityLine(f);
    testing::internal::CaptureStderr();
    WriteActivityRecord(f.state);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot be stored"), std::string::npos) << err;
    EXPECT_NE(err.find(line), std::string::npos) << "the record itself is in the report";
    EXPECT_EQ(f.state.records.Pending.Activities, std::vector<std::string>{line});
    EXPECT_TRUE(Records(f, RecordKind::Activity).empty());
    EXPECT_EQ(test::ReadTextFile(RecordFilePath(f.dir.Path(), RecordKind::Activity)).find('\n'),
              std::string::npos)
        << "no broken line was written";

    // The next activity is written; the kept one stays pending without a second report.
    SetActivity(f, "plan.dwg");
    std::string next = ActivityLine(f);
    testing::internal::CaptureStderr();
    WriteActivityRecord(f.state);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Records(f, RecordKind::Activity), std::vector<std::string>{next});
    EXPECT_EQ(f.state.records.Pending.Activities, std::vector<std::string>{line});
    EXPECT_FALSE(FlushPendingRecords(f.state));
}

} // namespace
} // namespace wd
