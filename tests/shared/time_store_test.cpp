// The document time store: round trips, the reader's and writer's rules on small fixtures written
// with fixed salts, two timers on one store, and bad input.
#include "shared/day_spans.h"
#include "shared/time_store.h"

#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "support/fake_clock.h"
#include "support/memory_stream_store.h"
#include "support/test_support.h"

#include <QString>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <stdexcept>

namespace wd {
namespace {

// Drives ReadProps and WriteProps against in-memory and sidecar stores and checks the enciphered
// lines they leave behind. Each test builds one or more Program values. Each Program pairs a
// CommonState, set up for one privacy code and user, with its own DocCache. ReadProps fills the
// cache's first entry from the store, the test edits that entry's users or day lines as a timer
// tick would, and WriteProps writes the entry back. Fixtures are enciphered from plain lines and
// results are deciphered again, so expectations are written as plain prefixed lines. A write works
// from whatever entry the last read or StoreDocEntry left at the index it is given.
const std::string kCode = "Pq7";
// Every line this installation writes starts with the privacy code and "WD4_". In these tests the
// two digits after that mark the path (00), origin (01), totals (02), day (03) and end (99) lines.
const std::string P = kCode + "WD4_";

// One running program: its state and its own document cache, kept together so that timers and
// viewers in one test never share a cache.
struct Program {
    // LinePrefix is built the same way as P, so with the default code the settings and the test's
    // prefix agree. ComparePath and RetainPercents stay on unless a test turns them off.
    Program(ProgramKind kind, const Clock &clock, const std::string &user, const std::string &code = kCode)
        : common(kind, clock) {
        Settings &s = common.settings;
        s.PrivacyCode = code;
        s.LinePrefix = code + "WD4_";
        s.Latency = 9;
        s.RetainPercents = true;
        s.ComparePath = true;
        // The current user is the one a timer charges and whose today's spans it opens on reading.
        common.CurrentUser = user;
    }
    CommonState common;
    DocCache cache;
};

class TimeStore : public ::testing::Test {
protected:
    // Each test gets a real drawing file in a fresh temporary folder. path holds the UncForm of
    // it, which is the text the 00 and 01 lines carry.
    void SetUp() override {
        doc = dir.File("Part A.dwg");
        test::WriteTextFile(doc, "drawing bytes");
        path = UncForm(doc);
    }
    // The day serial of the fake clock's moment, so day lines can be built for today and for the
    // days around it.
    int Today() const { return DaySerial(clock.Now()); }
    std::string Day(int offset) const { return DaySerialText(Today() + offset); }

    // Enciphers with the fixture's salt source under the given code. A test passes another code to
    // make lines that belong to another installation.
    std::string Encipher(const std::vector<std::string> &plain, const std::string &code = kCode) {
        StringList list;
        for (const auto &l : plain)
            list.Add(l);
        EncipherLines(list, code, salts);
        return list.Text();
    }
    // Replaces the drawing's whole store, so the read that follows starts from exactly these
    // lines.
    void PutStore(const std::vector<std::string> &plain) { memory.stores[doc] = Encipher(plain); }
    // Turns stored bytes back into plain lines with the default code. Expectations are compared in
    // this plain form.
    std::vector<std::string> Plain(const std::string &bytes) {
        StringList list;
        list.SetText(bytes);
        DecipherLines(list, kCode, false);
        return list.Lines();
    }
    std::vector<std::string> StoredLines() { return Plain(memory.stores[doc]); }
    // The path line and the origin line naming this drawing, which open most fixtures.
    std::vector<std::string> Base() { return {P + "00=" + path, P + "01?OrigName=" + path}; }
    // The first cache entry, the one that ReadProps or StoreDocEntry fills in these tests.
    static const TDocAndUsers &Entry(const Program &p) { return p.cache.AllDocsArray.at(0); }
    // Matches the exact name and returns null when no user matches. Tests use the null to prove a
    // user is absent, and a name that differs only in case is not found here.
    static const TUserData *UserNamed(const TDocAndUsers &e, const std::string &name) {
        for (const auto &u : e.Users)
            if (u.Name == name)
                return &u;
        return nullptr;
    }

    test::TempDir dir;
    std::string doc, path;
    // Fixed at ten in the morning, so today's open span in the timer tests starts at .4167, which
    // is 10/24 of a day.
    FakeClock clock{EncodeDate(2026, 3, 10) + EncodeTime(10, 0, 0, 0)};
    FixedSaltSource salts{{1234567, 987654321, 42, 2000000000}};
    // Keeps each store as a string keyed by document path, and can be told to fail writes.
    MemoryStreamStore memory;
};

// The document totals are the sums over the users: edit 120 + 60 = 180 and elapsed 300 + 90 = 390.
// A viewer's write with nothing changed must give back exactly the stored plain lines, in order.
TEST_F(TimeStore, ViewerRoundTripKeepsUsersTotalsAndDayLines) {
    Program viewer(ProgramKind::Viewer, clock, "Ann");
    std::vector<std::string> lines = Base();
    lines.push_back(P + "02?Ann=120|300***");
    lines.push_back(P + "02?Bob=60|90***");
    lines.push_back(P + "03?Ann" + Day(-1) + "=(.3750-.4167)|");
    lines.push_back(P + "03?Bob" + Day(-2) + "=(.5000-.5417)|");
    lines.push_back(P + "99");
    PutStore(lines);

    ASSERT_TRUE(ReadProps(viewer.common, memory, viewer.cache, doc));
    const TDocAndUsers &e = Entry(viewer);
    EXPECT_EQ(e.EditSeconds, 180);
    EXPECT_EQ(e.ElapsedSeconds, 390);
    ASSERT_EQ(e.Users.size(), 3u); // the reader's empty first user
    EXPECT_EQ(e.Users[0].Name, "");
    // DayLines has the same nameless first slot as Users, followed by the stored day lines in
    // stored order.
    EXPECT_EQ(e.DayLines, (std::vector<std::string>{"", lines[4], lines[5]}));
    EXPECT_EQ(e.Doc.FullPath, doc);

    // The last argument picks the cache entry to write; here it is the only one.
    ASSERT_TRUE(WriteProps(viewer.common, memory, salts, viewer.cache, 0));
    EXPECT_EQ(StoredLines(), lines);
}

// On reading, the timer appends an open span for now to Ann's today line. Ten o'clock gives
// .4167-.4167, a span with no length yet. The cache's current-user fields copy Ann's spans and
// totals.
TEST_F(TimeStore, TimerOpensTodaysSpanAndWritesItBack) {
    Program timer(ProgramKind::Timer, clock, "Ann");
    PutStore(
        {Base()[0], Base()[1], P + "02?Ann=600|900***", P + "03?Ann" + Day(0) + "=(.3750-.3819)|", P + "99"});
    ASSERT_TRUE(ReadProps(timer.common, memory, timer.cache, doc));
    const TUserData *ann = UserNamed(Entry(timer), "Ann");
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->TodaySpans, Day(0) + "(.3750-.3819)|(.4167-.4167)|");
    EXPECT_EQ(timer.cache.CurrentTodaySpans, ann->TodaySpans);
    EXPECT_EQ(timer.cache.CurrentUserEditSeconds, 600);
    EXPECT_EQ(timer.cache.CurrentDocElapsedSeconds, 900);

    // An hour of work: the open span reaches 11:00.
    TDocAndUsers &e = timer.cache.AllDocsArray[0];
    // The open span is stretched to .4583 (11/24 of a day) and both totals get 3600 seconds. The
    // written totals line then holds 600 + 3600 = 4200 and 900 + 3600 = 4500.
    for (auto &u : e.Users)
        if (u.Name == "Ann") {
            u.TodaySpans = Day(0) + "(.3750-.3819)|(.4167-.4583)|";
            u.EditSeconds += 3600;
            u.ElapsedSeconds += 3600;
        }
    ASSERT_TRUE(WriteProps(timer.common, memory, salts, timer.cache, 0));
    EXPECT_EQ(StoredLines(),
              (std::vector<std::string>{Base()[0], Base()[1], P + "02?Ann=4200|4500***",
                                        P + "03?Ann" + Day(0) + "=(.3750-.3819)|(.4167-.4583)|", P + "99"}));
}

TEST_F(TimeStore, TimerStartsTodayForTheUserWithoutATodayLine) {
    // "Anna" has a line of today; "Ann" does not and must not take it.
    Program timer(ProgramKind::Timer, clock, "Ann");
    PutStore({Base()[0], P + "02?Anna=10|20***", P + "03?Anna" + Day(0) + "=(.3000-.3100)|", P + "99"});
    ASSERT_TRUE(ReadProps(timer.common, memory, timer.cache, doc));
    const TUserData *ann = UserNamed(Entry(timer), "Ann");
    ASSERT_NE(ann, nullptr);
    // Ann gets a fresh open span from NewIntervalText instead of Anna's stored spans. Anna's
    // TodaySpans stays empty because she is not the current user.
    EXPECT_EQ(ann->TodaySpans, NewIntervalText(clock.Now()));
    EXPECT_EQ(UserNamed(Entry(timer), "Anna")->TodaySpans, "");
}

// The user's name stored in another case is still the user: the timer charges that user (users
// are found ignoring case), so its write must replace that user's lines, today's spans included.
TEST_F(TimeStore, TimerWritesTheUserStoredInAnotherCase) {
    Program timer(ProgramKind::Timer, clock, "Ann");
    PutStore({Base()[0], P + "02?ann=600|900***", P + "03?ann" + Day(0) + "=(.3000-.3100)|", P + "99"});
    ASSERT_TRUE(ReadProps(timer.common, memory, timer.cache, doc));
    TDocAndUsers &e = timer.cache.AllDocsArray[0];
    // Only the nameless slot and the stored "ann" are present, so the timer did not add a second
    // Ann.
    ASSERT_EQ(e.Users.size(), 2u);
    TUserData &ann = e.Users[1];
    EXPECT_EQ(ann.TodaySpans, Day(0) + "(.3000-.3100)|(.4167-.4167)|");
    ann.TodaySpans = Day(0) + "(.3000-.3100)|(.4167-.4583)|";
    ann.EditSeconds += 3600;
    ann.ElapsedSeconds += 3600;
    // The written lines keep the stored spelling "ann", with 600 + 3600 = 4200 and 900 + 3600 =
    // 4500 as totals.
    ASSERT_TRUE(WriteProps(timer.common, memory, salts, timer.cache, 0));
    EXPECT_EQ(StoredLines(),
              (std::vector<std::string>{Base()[0], Base()[1], P + "02?ann=4200|4500***",
                                        P + "03?ann" + Day(0) + "=(.3000-.3100)|(.4167-.4583)|", P + "99"}));
}

// Reader rules, each on a small store; the check names the lines the entry must hold.
TEST_F(TimeStore, ReaderTable) {
    // Each case gives the stored plain lines, the named users' totals as name=edit|elapsed, and
    // the day lines after the nameless first slot, in the order the reader leaves them.
    struct Case {
        const char *what;
        std::vector<std::string> stored;
        std::vector<std::string> wantTotals; // "name=edit|elapsed"
        std::vector<std::string> wantDays;
        bool alwaysPurge = false;
    };
    const std::string d1 = Day(-1);
    // In the purge case the expected order puts Ann00001 before yesterday's line, so there the
    // reader's order is not the stored order.
    const std::vector<Case> cases = {
        {"foreign lines are dropped",
         {Base()[0], "XXWD4_02?Eve=5|5***", "garbage", P + "02?Ann=10|20***", P + "99"},
         {"Ann=10|20"},
         {}},
        {"old totals form is read", {Base()[0], P + "02Ann=10|20***", P + "99"}, {"Ann=10|20"}, {}},
        {"0|0 totals are dropped, 10|0 and 0|10 kept",
         {Base()[0], P + "02?Ann=0|0***", P + "02?Bob=10|0***", P + "02?Cy=0|10***", P + "02?Di=100|0***",
          P + "99"},
         {"Bob=10|0", "Cy=0|10", "Di=100|0"},
         {}},
        {"two lines of one user and day collapse into the longer",
         {Base()[0], P + "03?Ann" + d1 + "=(.3000-.3100)|(.4000-.4100)|",
          P + "03?Ann" + d1 + "=(.3000-.3100)|", P + "99"},
         {},
         {P + "03?Ann" + d1 + "=(.3000-.3100)|(.4000-.4100)|"}},
        {"Ann and Anna are two users",
         {Base()[0], P + "03?Ann" + d1 + "=(.3000-.3100)|",
          P + "03?Anna" + d1 + "=(.3000-.3100)|(.5000-.5100)|", P + "99"},
         {},
         {P + "03?Ann" + d1 + "=(.3000-.3100)|", P + "03?Anna" + d1 + "=(.3000-.3100)|(.5000-.5100)|"}},
        {"always purge drops day lines without a day serial, keeps dated ones (creation day unknown)",
         {Base()[0], P + "03?Ann" + d1 + "=(.3000-.3100)|", P + "03?Annxx=(.3000-.3100)|",
          P + "03?Ann00001=(.1-.2)|", P + "99"},
         {},
         {P + "03?Ann00001=(.1-.2)|", P + "03?Ann" + d1 + "=(.3000-.3100)|"},
         true},
        {"truncated lines are dropped", {Base()[0], "short", P.substr(0, 4), P + "99"}, {}, {}},
    };
    // A fresh Program per case keeps one case's cache out of the next, and PutStore replaces the
    // store each time.
    for (const Case &c : cases) {
        Program viewer(ProgramKind::Viewer, clock, "Ann");
        viewer.common.settings.View_AlwaysPurge = c.alwaysPurge;
        PutStore(c.stored);
        ASSERT_TRUE(ReadProps(viewer.common, memory, viewer.cache, doc)) << c.what;
        // The nameless first user is skipped, so an empty want list means no named user was kept.
        std::vector<std::string> totals;
        for (const auto &u : Entry(viewer).Users)
            if (!u.Name.empty())
                totals.push_back(u.Name + "=" + std::to_string(u.EditSeconds) + "|" +
                                 std::to_string(u.ElapsedSeconds));
        EXPECT_EQ(totals, c.wantTotals) << c.what;
        // Skips the first slot, which the reader leaves empty just as in the round trip.
        std::vector<std::string> days(Entry(viewer).DayLines.begin() + 1, Entry(viewer).DayLines.end());
        EXPECT_EQ(days, c.wantDays) << c.what;
    }
}

// Totals near the largest 32-bit number: the sums over the users stop there, in the timer and the
// viewer, and so does what the timer writes back.
TEST_F(TimeStore, TotalsNearTheLimitAreClampedNotWrapped) {
    // Ann's 2147483647 plus Bob's 1000 would pass INT32_MAX. In both the timer and the viewer the
    // document totals must stop at INT32_MAX, and so must SumUserTotals run again on a copy.
    for (const ProgramKind kind : {ProgramKind::Timer, ProgramKind::Viewer}) {
        SCOPED_TRACE(kind == ProgramKind::Timer ? "timer" : "viewer");
        Program p(kind, clock, "Ann");
        PutStore({P + "02?Ann=2147483647|2147483647***", P + "02?Bob=1000|1000***", P + "99"});
        ASSERT_TRUE(ReadProps(p.common, memory, p.cache, doc));
        EXPECT_EQ(Entry(p).EditSeconds, INT32_MAX);
        EXPECT_EQ(Entry(p).ElapsedSeconds, INT32_MAX);
        // A copy, so summing again leaves the cache untouched.
        TDocAndUsers sum = Entry(p);
        SumUserTotals(sum);
        EXPECT_EQ(sum.ElapsedSeconds, INT32_MAX);
    }
    // AddSeconds clamps at both ends: 5 - 7 gives 0 rather than -2.
    EXPECT_EQ(AddSeconds(INT32_MAX, 1), INT32_MAX);
    EXPECT_EQ(AddSeconds(5, -7), 0);
}

// The de-duplication as the loop states it: for every day line i (last to first), its key is its
// text up to and including the first "="; every line j (last to first) holding that key and at
// least as long as line i was is copied over line i.
void KeepLongerDayLinesByTheLoop(std::vector<std::string> &lines) {
    // i runs downward, so the lines after i already hold their replacements when line i is
    // checked, and those replacements take part in the matching.
    for (size_t i = lines.size(); i-- > 0;) {
        // The prefix is searched anywhere in the line. Damaged lines with text before the prefix
        // count, and so do totals lines that carry a day key later on.
        if (lines[i].find(P + "03?") == std::string::npos)
            continue;
        size_t eq = lines[i].find('=');
        if (eq == std::string::npos)
            continue;
        // The key reaches the first "=". For a totals line carrying a day key, that makes the key
        // the totals part. For a damaged line, the key includes the leading text.
        const std::string key = lines[i].substr(0, eq + 1);
        // Taken before the inner loop, so every comparison uses line i's first length even after
        // line i has been replaced.
        const size_t length = lines[i].size();
        // Every match overwrites, and j ends at 0, so the matching line with the lowest index
        // wins. Example with the prefix left out: for [k=ab, k=a, k=abc], i=2 keeps k=abc. For i=1
        // (length 3), j=2, then j=1, then j=0 (length 4) match, and the last match leaves k=ab.
        // The result is [k=ab, k=ab, k=abc].
        for (size_t j = lines.size(); j-- > 0;)
            if (lines[j].size() >= length && lines[j].find(key) != std::string::npos)
                lines[i] = lines[j];
    }
}

// Compares KeepLongerDayLines with the loop above on 2000 random lists. Seed 11 makes every run
// draw the same lists, and a failure prints its round.
TEST(KeepLongerDayLines, GivesWhatTheLoopGives) {
    std::mt19937 gen(11);
    auto pick = [&gen](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
    const std::vector<std::string> users = {"Ann", "Anna", "nn", "Bob"};
    // 4600 is a prefix of both other serials, and nn occurs inside Ann and Anna, so one key can
    // turn up inside another line's text.
    const std::vector<std::string> days = {"46000", "46001", "4600"};
    auto dayKey = [&] { return P + "03?" + users[pick(4)] + days[pick(3)] + "="; };
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::string> lines;
        // pick(12) gives 0 to 11 and the loop runs while n >= 0, so each list has 1 to 12 lines.
        for (int n = pick(12); n >= 0; --n) {
            std::string line = dayKey() + std::string(pick(4), 'x');
            if (pick(6) == 0) // a line holding another line's key after its own
                line += dayKey();
            if (pick(8) == 0) // damaged: text before the prefix
                line = std::string(1 + pick(2), 'j') + line;
            if (pick(8) == 0) // a totals line, sometimes with a day key inside
                line = P + "02?" + users[pick(4)] + "=1|2***" + (pick(2) ? dayKey() : std::string());
            lines.push_back(line);
        }
        std::vector<std::string> want = lines;
        KeepLongerDayLinesByTheLoop(want);
        KeepLongerDayLines(P, lines);
        ASSERT_EQ(lines, want) << "round " << round;
    }
}

TEST_F(TimeStore, CopiedFile) {
    // The stored path and origin name a place other than the drawing the store is read for.
    const std::string oldPath = "/elsewhere/Part A.dwg";
    const std::vector<std::string> stored = {P + "00=" + oldPath, P + "01?OrigName=" + oldPath,
                                             P + "02?Ann=10|20***", P + "99"};
    {
        // Compare paths: the old location and origin lines go, the history stays with the copy.
        Program viewer(ProgramKind::Viewer, clock, "Ann");
        PutStore(stored);
        ASSERT_TRUE(ReadProps(viewer.common, memory, viewer.cache, doc));
        // With ComparePath on, dropping the old lines does not count as a purge, and Ann's 20
        // seconds stay.
        EXPECT_FALSE(viewer.cache.PurgeApplied);
        EXPECT_EQ(Entry(viewer).ElapsedSeconds, 20);
    }
    {
        // Without comparing: purge previous drops the old origin line and says so.
        Program viewer(ProgramKind::Viewer, clock, "Ann");
        viewer.common.settings.ComparePath = false;
        viewer.common.settings.View_PurgePrevious = true;
        PutStore(stored);
        ASSERT_TRUE(ReadProps(viewer.common, memory, viewer.cache, doc));
        // With PurgePrevious and no path comparison, dropping the old origin line is reported
        // through PurgeApplied.
        EXPECT_TRUE(viewer.cache.PurgeApplied);
    }
    {
        // An origin line that holds the path inside a longer one belongs to another file.
        Program timer(ProgramKind::Timer, clock, "Ann");
        timer.common.settings.Log_PurgePrevious = true;
        PutStore({Base()[0], P + "01?OrigName=/mnt" + path, P + "02?Ann=10|20***", P + "99"});
        // A longer path that merely contains this drawing's path does not match it. The read fails
        // and adds no entry.
        EXPECT_FALSE(ReadProps(timer.common, memory, timer.cache, doc));
        EXPECT_TRUE(timer.cache.AllDocsArray.empty());
    }
}

// Lines under another code leave the reader nothing: only the nameless first user remains, and
// elapsed is 0.
TEST_F(TimeStore, OtherPrivacyCodeReadsAsEmpty) {
    Program viewer(ProgramKind::Viewer, clock, "Ann");
    memory.stores[doc] = Encipher({"ZZWD4_00=" + path, "ZZWD4_02?Ann=10|20***", "ZZWD4_99"}, "ZZ");
    ASSERT_TRUE(ReadProps(viewer.common, memory, viewer.cache, doc));
    EXPECT_EQ(Entry(viewer).Users.size(), 1u);
    EXPECT_EQ(Entry(viewer).ElapsedSeconds, 0);
}

// Two installations with their own privacy codes over one folder: every write, by either timer or
// by the viewer's purge, keeps the other installation's stored lines byte for byte where they were,
// and each installation reads back its own time.
TEST_F(TimeStore, AnotherInstallationsLinesStayWhereTheyWere) {
    const std::string otherCode = "Zx9k";
    // Splits the raw store on newlines, drops empty pieces and a trailing carriage return, so
    // indexes count stored lines.
    auto raw = [this] { // the stored lines as bytes
        std::vector<std::string> lines;
        for (std::string line : SplitFields(memory.stores[doc], '\n'))
            if (!line.empty()) {
                if (line.back() == '\r')
                    line.pop_back();
                lines.push_back(line);
            }
        return lines;
    };
    // A line belongs to a code when DecipherOwnLine returns text that starts with that code's
    // prefix.
    auto ownOf = [&raw](const std::string &code) { // indexes of the lines that code deciphers
        std::vector<size_t> at;
        const std::vector<std::string> lines = raw();
        for (size_t i = 0; i < lines.size(); ++i)
            if (auto plain = DecipherOwnLine(lines[i], code); plain && plain->find(code + "WD4_") == 0)
                at.push_back(i);
        return at;
    };
    // Calls raw() for each index, so it reads the store as it stands at the moment of the call.
    auto linesAt = [&raw](const std::vector<size_t> &at) {
        std::vector<std::string> lines;
        for (size_t i : at)
            lines.push_back(raw().at(i));
        return lines;
    };
    // Acts as a timer does. It reads, or builds a new entry laid out as the reader lays it out
    // (nameless first user, empty first day slot). It adds the user if missing, charges the
    // seconds to both totals, and writes.
    auto timerWork = [&](const std::string &code, const std::string &user, int seconds) {
        Program timer(ProgramKind::Timer, clock, user, code);
        if (!ReadProps(timer.common, memory, timer.cache, doc)) { // no store yet: a new entry
            TDocData d;
            SetDocPathFields(doc, d);
            TUserData fresh;
            fresh.Name = user;
            StoreDocEntry(timer.cache, d, {TUserData{}, fresh}, {""});
        }
        auto &users = timer.cache.AllDocsArray[0].Users;
        if (!UserNamed(timer.cache.AllDocsArray[0], user)) { // as the tick adds its user
            users.emplace_back();
            users.back().Name = user;
        }
        for (auto &u : timer.cache.AllDocsArray[0].Users)
            if (u.Name == user) {
                u.EditSeconds += seconds;
                u.ElapsedSeconds += seconds;
            }
        ASSERT_TRUE(WriteProps(timer.common, memory, salts, timer.cache, 0));
    };
    // The viewer reads under the given code, sets ForcePurge, and writes.
    auto viewerPurge = [&](const std::string &code) {
        Program viewer(ProgramKind::Viewer, clock, "Vic", code);
        ASSERT_TRUE(ReadProps(viewer.common, memory, viewer.cache, doc));
        viewer.cache.ForcePurge = true;
        ASSERT_TRUE(WriteProps(viewer.common, memory, salts, viewer.cache, 0));
    };
    // -1 marks a user that this code's store does not hold.
    auto elapsedOf = [&](const std::string &code, const std::string &user) {
        Program viewer(ProgramKind::Viewer, clock, "Vic", code);
        EXPECT_TRUE(ReadProps(viewer.common, memory, viewer.cache, doc));
        const TUserData *u = UserNamed(Entry(viewer), user);
        return u ? u->ElapsedSeconds : -1;
    };

    struct Step {
        const char *what;
        std::function<void()> write;
        std::string writer, other;
    };
    const std::vector<Step> steps = {
        {"first timer", [&] { timerWork(kCode, "Ann", 60); }, kCode, otherCode},
        {"other timer", [&] { timerWork(otherCode, "Bob", 30); }, otherCode, kCode},
        {"first timer again", [&] { timerWork(kCode, "Ann", 5); }, kCode, otherCode},
        {"other viewer's purge", [&] { viewerPurge(otherCode); }, otherCode, kCode},
        {"first viewer's purge", [&] { viewerPurge(kCode); }, kCode, otherCode},
        {"other timer again", [&] { timerWork(otherCode, "Bob", 7); }, otherCode, kCode},
    };
    // Before each write, records where each code's lines sit and copies the other code's bytes.
    // After the write, compares against those records.
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        const std::vector<size_t> otherAt = ownOf(step.other);
        const std::vector<std::string> otherLines = linesAt(otherAt);
        const std::vector<size_t> writerAt = ownOf(step.writer);
        step.write();
        // The other's lines are the same bytes in the same run, before or after the writer's.
        const std::vector<size_t> otherNow = ownOf(step.other);
        EXPECT_EQ(linesAt(otherNow), otherLines);
        // Every stored line belongs to one of the two codes, so the write left no line that
        // neither code deciphers.
        EXPECT_EQ(raw().size(), ownOf(step.writer).size() + otherNow.size());
        if (!otherAt.empty()) {
            // If the writer's lines came first, the other's run must start right after the
            // writer's new run; otherwise it must start at 0.
            const bool writerFirst = !writerAt.empty() && writerAt.front() < otherAt.front();
            EXPECT_EQ(otherNow.front(), writerFirst ? ownOf(step.writer).size() : 0u);
        }
    }
    // Ann's 60 + 5 = 65 lives under kCode only, and Bob's 30 + 7 = 37 under the other code only,
    // with both purges in between.
    EXPECT_EQ(elapsedOf(kCode, "Ann"), 65);
    EXPECT_EQ(elapsedOf(kCode, "Bob"), -1);
    EXPECT_EQ(elapsedOf(otherCode, "Bob"), 37);
    EXPECT_EQ(elapsedOf(otherCode, "Ann"), -1);
    // The other's run stays where it stood: after the first installation's lines.
    EXPECT_GT(ownOf(otherCode).front(), ownOf(kCode).front());
}

// Lines that are not ours between our lines, and a blank one: our new lines take the place of the
// first of ours, the others keep their bytes and their order.
TEST_F(TimeStore, LinesNotOursBetweenOursKeepTheirOrder) {
    const std::string own = Encipher({Base()[0], P + "02?Ann=10|20***"});
    const std::string foreignA = Encipher({"ZxWD4_02?Bob=1|2***"}, "Zx9k");
    const std::string foreignB = Encipher({"ZxWD4_99"}, "Zx9k");
    const std::string end = Encipher({P + "99"});
    // The layout is a foreign totals line, our path and totals lines, a foreign end line, a blank
    // line, and then our end line.
    memory.stores[doc] = foreignA + own + foreignB + "\r\n" + end;
    Program timer(ProgramKind::Timer, clock, "Ann");
    ASSERT_TRUE(ReadProps(timer.common, memory, timer.cache, doc));
    ASSERT_TRUE(WriteProps(timer.common, memory, salts, timer.cache, 0));
    const std::string &stored = memory.stores[doc];
    // The foreign line that came first keeps its place and its bytes.
    ASSERT_EQ(stored.substr(0, foreignA.size()), foreignA);
    const size_t at = stored.find(foreignB + "\r\n");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(stored.substr(at), foreignB + "\r\n"); // our end line went up with our other lines
    // Everything between the two foreign pieces must decipher as ours, opening with the path line
    // and closing with our end line.
    const std::vector<std::string> ours = Plain(stored.substr(foreignA.size(), at - foreignA.size()));
    ASSERT_FALSE(ours.empty());
    EXPECT_EQ(ours.front(), Base()[0]);
    EXPECT_EQ(ours.back(), P + "99");
}

TEST_F(TimeStore, AlwaysPurgeKeepsTodaysNewestSpansAndCountsWhatIsWritten) {
    Program timer(ProgramKind::Timer, clock, "Ann");
    timer.common.settings.Log_AlwaysPurge = true;
    timer.common.settings.RetainPercents = true;
    const std::string today = Day(0);
    // A stored today line, one of another day and one without a day serial (purged).
    PutStore({Base()[0], P + "02?Ann=1800|3600***", P + "02?Bob=100|0***",
              P + "03?Ann" + Day(-1) + "=(.3750-.4167)|", P + "03?Ann" + today + "=(.3000-.3100)|",
              P + "03?Annxxxxx=(.1000-.2000)|", P + "99"});
    // The reader's own purge pass runs here under Log_AlwaysPurge.
    ASSERT_TRUE(ReadProps(timer.common, memory, timer.cache, doc));
    TDocAndUsers &e = timer.cache.AllDocsArray[0];
    // The purge pass of the reader has already dropped the undated line; put it back in the
    // entry as a timer holding it from an earlier read would.
    e.DayLines.push_back(P + "03?Annxxxxx=(.1000-.2000)|");
    // Today's spans become .3000-.3100 and .4000-.4417, as after a tick.
    for (auto &u : e.Users)
        if (u.Name == "Ann")
            u.TodaySpans = today + "(.3000-.3100)|(.4000-.4417)|";

    ASSERT_TRUE(WriteProps(timer.common, memory, salts, timer.cache, 0));
    // Ann: 1 h yesterday (.0417) + today .0100 + .0417; ratio 1800/3600.
    const long long elapsed = Round(0.0417 * 86400) + Round(0.0517 * 86400);
    const std::vector<std::string> want = {Base()[0],
                                           Base()[1],
                                           P + "02?Ann=" + std::to_string(Round(elapsed * 0.5)) + "|" +
                                               std::to_string(elapsed) + "***",
                                           P + "02?Bob=100|0***",
                                           P + "03?Ann" + Day(-1) + "=(.3750-.4167)|",
                                           P + "03?Ann" + today + "=(.3000-.3100)|(.4000-.4417)|",
                                           P + "99"};
    // The undated line is gone, while Bob's 100|0 line and yesterday's line stay as stored.
    EXPECT_EQ(StoredLines(), want);
    // The entry itself is updated to the elapsed seconds that were written.
    EXPECT_EQ(UserNamed(e, "Ann")->ElapsedSeconds, elapsed);
}

// The only day line has no day serial, so always purge leaves Ann no spans. Her totals are written
// as 0|0 and the entry's day slot is emptied.
TEST_F(TimeStore, PurgeThatLeavesNoTimeLeavesNoEditTime) {
    Program viewer(ProgramKind::Viewer, clock, "Ann");
    viewer.common.settings.View_AlwaysPurge = true;
    TDocData d;
    SetDocPathFields(doc, d);
    TUserData ann;
    ann.Name = "Ann";
    ann.EditSeconds = 50;
    ann.ElapsedSeconds = 100;
    // StoreDocEntry takes users and day lines in the reader's layout, with the nameless first slot
    // first.
    StoreDocEntry(viewer.cache, d, {TUserData{}, ann}, {"", P + "03?Annxxxxx=(.1000-.2000)|"});
    ASSERT_TRUE(WriteProps(viewer.common, memory, salts, viewer.cache, 0));
    EXPECT_EQ(StoredLines(), (std::vector<std::string>{Base()[0], Base()[1], P + "02?Ann=0|0***", P + "99"}));
    EXPECT_EQ(viewer.cache.AllDocsArray[0].DayLines[1], "");
}

TEST_F(TimeStore, WriteRefusals) {
    Program viewer(ProgramKind::Viewer, clock, "Ann");
    // An empty cache has nothing to write.
    EXPECT_FALSE(WriteProps(viewer.common, memory, salts, viewer.cache, 0));
    TDocData unnamed;
    unnamed.Folder = unnamed.FileName = std::string(kUnnamedDocument);
    StoreDocEntry(viewer.cache, unnamed, {}, {});
    // Indexes -1 and 1 fall outside the single entry.
    EXPECT_FALSE(WriteProps(viewer.common, memory, salts, viewer.cache, -1));
    EXPECT_FALSE(WriteProps(viewer.common, memory, salts, viewer.cache, 1));
    // Writing the unnamed document succeeds, yet nothing is stored.
    EXPECT_TRUE(WriteProps(viewer.common, memory, salts, viewer.cache, 0));
    EXPECT_TRUE(memory.stores.empty());
    TDocData d;
    SetDocPathFields(doc, d);
    StoreDocEntry(viewer.cache, d, {}, {});
    memory.failWrites = true;
    // Index 1 is now a real drawing, so the failing write of the store is what WriteProps reports.
    EXPECT_FALSE(WriteProps(viewer.common, memory, salts, viewer.cache, 1));
}

// Two timers on one shared drawing, each reading before the other writes.
TEST_F(TimeStore, TwoTimersKeepEachOthersTime) {
    // Keeps each store in a file beside the drawing. Update writes whatever its callback returns
    // as the new content.
    SidecarStreamStore sidecar;
    Program ann(ProgramKind::Timer, clock, "Ann"), bob(ProgramKind::Timer, clock, "Bob");
    ASSERT_TRUE(sidecar.Update(doc, [&](const std::optional<std::string> &) {
        return std::optional<std::string>(
            Encipher({Base()[0], P + "02?Ann=100|100***", P + "02?Bob=200|200***",
                      P + "03?Bob" + Day(-1) + "=(.3000-.3100)|", P + "99"}));
    }));
    ASSERT_TRUE(ReadProps(ann.common, sidecar, ann.cache, doc));
    ASSERT_TRUE(ReadProps(bob.common, sidecar, bob.cache, doc));
    auto work = [](Program &p, int seconds) {
        for (auto &u : p.cache.AllDocsArray[0].Users)
            if (u.Name == p.common.CurrentUser) {
                u.EditSeconds += seconds;
                u.ElapsedSeconds += seconds;
            }
    };
    work(ann, 60);
    work(bob, 30);
    // Bob writes after Ann from a cache read before Ann's write. The expected 100 + 60 = 160 and
    // 200 + 30 = 230 show that each write adds its seconds to the store's current values.
    ASSERT_TRUE(WriteProps(ann.common, sidecar, salts, ann.cache, 0));
    ASSERT_TRUE(WriteProps(bob.common, sidecar, salts, bob.cache, 0));

    Program viewer(ProgramKind::Viewer, clock, "Vic");
    ASSERT_TRUE(ReadProps(viewer.common, sidecar, viewer.cache, doc));
    EXPECT_EQ(UserNamed(Entry(viewer), "Ann")->ElapsedSeconds, 160);
    EXPECT_EQ(UserNamed(Entry(viewer), "Bob")->ElapsedSeconds, 230);
    // Bob's older day line survived both writes, and each timer wrote its today line.
    const auto &days = Entry(viewer).DayLines;
    EXPECT_EQ(std::count(days.begin(), days.end(), P + "03?Bob" + Day(-1) + "=(.3000-.3100)|"), 1);
    // Four slots: the nameless first one, Bob's line of yesterday, and a today line from each
    // timer.
    EXPECT_EQ(days.size(), 4u);
}

// One user on two displays: two timers of one user on one drawing, each writing one second at a
// time. Totals are the sum of what both counted; the day line is the union of their spans.
TEST_F(TimeStore, TwoTimersOfOneUserAddTheirSeconds) {
    SidecarStreamStore sidecar;
    Program one(ProgramKind::Timer, clock, "Ann"), two(ProgramKind::Timer, clock, "Ann");
    ASSERT_TRUE(sidecar.Update(doc, [&](const std::optional<std::string> &) {
        return std::optional<std::string>(Encipher(
            {Base()[0], P + "02?Ann=100|100***", P + "03?Ann" + Day(0) + "=(.3000-.3100)|", P + "99"}));
    }));
    ASSERT_TRUE(ReadProps(one.common, sidecar, one.cache, doc));
    ASSERT_TRUE(ReadProps(two.common, sidecar, two.cache, doc));
    auto ann = [](Program &p) -> TUserData & {
        for (auto &u : p.cache.AllDocsArray[0].Users)
            if (u.Name == "Ann")
                return u;
        throw std::runtime_error("no Ann");
    };
    ann(one).TodaySpans = Day(0) + "(.3000-.3100)|(.4000-.4100)|";
    ann(two).TodaySpans = Day(0) + "(.3000-.3100)|(.5000-.5100)|";
    // 200 rounds of one second per timer, with the two timers writing in turn, give 100 + 200 +
    // 200 = 500.
    for (int i = 0; i < 200; ++i) {
        for (Program *p : {&one, &two}) {
            ann(*p).EditSeconds += 1;
            ann(*p).ElapsedSeconds += 1;
            ASSERT_TRUE(WriteProps(p->common, sidecar, salts, p->cache, 0));
        }
    }
    Program viewer(ProgramKind::Viewer, clock, "Vic");
    ASSERT_TRUE(ReadProps(viewer.common, sidecar, viewer.cache, doc));
    EXPECT_EQ(UserNamed(Entry(viewer), "Ann")->EditSeconds, 500);
    EXPECT_EQ(UserNamed(Entry(viewer), "Ann")->ElapsedSeconds, 500);
    // The two timers' today spans merge into one line holding the shared span once and each
    // timer's own span.
    EXPECT_EQ(Entry(viewer).DayLines,
              (std::vector<std::string>{"", P + "03?Ann" + Day(0) +
                                                "=(.3000-.3100)|(.4000-.4100)|(.5000-.5100)|"}));
    // Each timer's entry counts on from what the store holds after its write.
    EXPECT_EQ(ann(two).ElapsedSeconds, 500);
    EXPECT_EQ(ann(two).ReadElapsedSeconds, 500);
}

// The viewer's purge write starts from the store as it is then: time that timers wrote after the
// viewer read the store stays.
TEST_F(TimeStore, ViewerPurgeKeepsWhatTimersWroteSinceItRead) {
    PutStore({Base()[0], P + "02?Ann=100|100***", P + "03?Ann" + Day(-1) + "=(.3000-.3100)|", P + "99"});
    Program viewer(ProgramKind::Viewer, clock, "Vic");
    viewer.common.settings.View_PurgePrevious = true;
    // The viewer reads before either timer writes.
    ASSERT_TRUE(ReadProps(viewer.common, memory, viewer.cache, doc));
    for (const std::string user : {"Ann", "Bob"}) {
        Program timer(ProgramKind::Timer, clock, user);
        ASSERT_TRUE(ReadProps(timer.common, memory, timer.cache, doc));
        for (auto &u : timer.cache.AllDocsArray[0].Users)
            if (u.Name == user) {
                u.EditSeconds += 60;
                u.ElapsedSeconds += 60;
            }
        ASSERT_TRUE(WriteProps(timer.common, memory, salts, timer.cache, 0));
    }
    // The viewer writes last, after Ann went from 100 to 160 and Bob was added with 60.
    viewer.cache.ForcePurge = true;
    ASSERT_TRUE(WriteProps(viewer.common, memory, salts, viewer.cache, 0));
    const std::vector<std::string> stored = StoredLines();
    EXPECT_NE(std::find(stored.begin(), stored.end(), P + "02?Ann=160|160***"), stored.end());
    EXPECT_NE(std::find(stored.begin(), stored.end(), P + "02?Bob=60|60***"), stored.end());
    // The viewer's entry reflects the store it wrote over, so Bob is in it although the viewer
    // never read him.
    const TUserData *bob = UserNamed(Entry(viewer), "Bob");
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(bob->ElapsedSeconds, 60);
}

// Whatever damaged lines a store holds, the store the timer writes is read again by the reader,
// with the timer's totals: reader and writer classify every line alike.
TEST_F(TimeStore, WhatTheTimerWritesTheReaderReads) {
    // Real line prefixes, names, separators, a day serial, a span and two paths, joined at random
    // into lines that are partly well formed.
    const std::vector<std::string> pieces = {P + "00=",
                                             P + "01?OrigName=",
                                             P + "02?",
                                             P + "03?",
                                             P + "99",
                                             "02?",
                                             "Bob",
                                             "Ann",
                                             "=",
                                             "|",
                                             "***",
                                             "12",
                                             Day(0),
                                             "(.3000-.3100)|",
                                             "/other/x.dwg",
                                             path};
    std::mt19937 rng(11);
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    // Each trial stores the base lines and Ann's 10|10, then 1 to 4 random lines of 2 to 7 pieces
    // each, then the end line.
    for (int trial = 0; trial < 2000; ++trial) {
        std::vector<std::string> lines = {Base()[0], Base()[1], P + "02?Ann=10|10***"};
        for (size_t n = 1 + pick(4); n-- > 0;) {
            std::string line;
            for (size_t m = 2 + pick(6); m-- > 0;)
                line += pieces[pick(pieces.size())];
            lines.push_back(line);
        }
        lines.push_back(P + "99");
        PutStore(lines);
        // The plain store as text, printed with any failure so the trial can be rebuilt.
        std::string shown;
        for (const auto &l : lines)
            shown += l + "\n";

        Program timer(ProgramKind::Timer, clock, "Ann");
        timer.common.settings.ComparePath = false;
        timer.common.settings.Log_PurgePrevious = true;
        if (!ReadProps(timer.common, memory, timer.cache, doc)) {
            TDocData d; // another file's history: the timer starts a new one
            SetDocPathFields(doc, d);
            TUserData fresh;
            fresh.Name = "Ann";
            timer.cache.AllDocsArray.clear();
            StoreDocEntry(timer.cache, d, {TUserData{}, fresh}, {""});
        }
        TUserData *ann = nullptr;
        // Takes the last user whose name matches by SameText, so an Ann in another case from the
        // random lines counts as Ann.
        for (auto &u : timer.cache.AllDocsArray[0].Users)
            ann = SameText(u.Name, "Ann") ? &u : ann;
        ASSERT_NE(ann, nullptr) << shown;
        ann->EditSeconds += 5;
        ann->ElapsedSeconds += 5;
        ASSERT_TRUE(WriteProps(timer.common, memory, salts, timer.cache, 0)) << shown;

        // A second timer with the same settings must read Ann's elapsed seconds exactly as the
        // first one wrote them.
        Program again(ProgramKind::Timer, clock, "Ann");
        again.common.settings = timer.common.settings;
        ASSERT_TRUE(ReadProps(again.common, memory, again.cache, doc)) << shown;
        const TUserData *read = nullptr;
        for (const auto &u : Entry(again).Users)
            read = SameText(u.Name, "Ann") ? &u : read;
        ASSERT_NE(read, nullptr) << shown;
        EXPECT_EQ(read->ElapsedSeconds, ann->ElapsedSeconds) << shown;
    }
}

// The timer's cache entry of path with Ann's seconds in it, as a tick leaves it for the write.
void CacheAnnsSeconds(Program &timer, const std::string &path, int seconds) {
    TDocData d;
    SetDocPathFields(path, d);
    TUserData ann;
    ann.Name = "Ann";
    ann.EditSeconds = ann.ElapsedSeconds = seconds;
    StoreDocEntry(timer.cache, d, {TUserData{}, ann}, {""});
}

TEST_F(TimeStore, SidecarLayoutLeavesTheDocumentAlone) {
    SidecarStreamStore sidecar;
    Program timer(ProgramKind::Timer, clock, "Ann");
    // An old modification date is set first, so any touch of the document would show.
    ASSERT_TRUE(SetFileModifiedDate(doc, EncodeDate(2020, 1, 2)));
    const DateTime before = GetFileModifiedDate(doc);
    // Without a sidecar file the read fails, and the cache is filled by hand.
    EXPECT_FALSE(ReadProps(timer.common, sidecar, timer.cache, doc)); // no store yet
    CacheAnnsSeconds(timer, doc, 5);
    ASSERT_TRUE(WriteProps(timer.common, sidecar, salts, timer.cache, 0));

    // The store sits in a .wendrake folder beside the drawing, named after the drawing plus
    // .Wendrake4.dat.
    const std::string store = dir.Path() + "/.wendrake/Part A.dwg.Wendrake4.dat";
    EXPECT_EQ(SidecarStorePath(doc), store);
    ASSERT_TRUE(IsRegularFile(store));
    EXPECT_EQ(test::ReadTextFile(doc), "drawing bytes");
    EXPECT_EQ(GetFileModifiedDate(doc), before);
    // Only the store and its lock file may appear in the folder.
    for (const auto &entry : std::filesystem::directory_iterator(dir.Path() + "/.wendrake")) {
        std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "Part A.dwg.Wendrake4.dat" || name == "Part A.dwg.Wendrake4.dat.lock") << name;
    }
    Program viewer(ProgramKind::Viewer, clock, "Ann");
    ASSERT_TRUE(ReadProps(viewer.common, sidecar, viewer.cache, doc));
    EXPECT_EQ(UserNamed(Entry(viewer), "Ann")->ElapsedSeconds, 5);
}

// A name near the file system's 255 bytes leaves no room for the store's suffix, lock and
// temporary names: such a drawing is stored under a shortened name with a hash of its own that
// the timer writes and the viewer finds, and that no other drawing's store can have.
TEST_F(TimeStore, DrawingsWithLongNamesAreStoredUnderShortenedNames) {
    // 246 x's plus .dwg give a 250-byte name.
    const std::string longest(246, 'x');
    // 115 two-byte letters plus .dwg give 234 bytes, which is over the limit, so the cut has to
    // fall between whole letters.
    std::string umlauts;
    for (int i = 0; i < 115; ++i)
        umlauts += "\xC3\xA4"; // "ä", two bytes each
    // 233 bytes plus .Wendrake4.dat (14 bytes) make 247. Adding "." and ".XXXXXX" for a temporary
    // name brings that to exactly 255.
    const std::string names[] = {
        longest + ".dwg", longest + ".dwt",      "y" + longest + ".dwg",
        umlauts + ".dwg", std::string(233, 'z'), // the longest name that keeps its own store name
    };
    SidecarStreamStore sidecar;
    std::set<std::string> storeNames;
    for (const std::string &name : names) {
        const std::string path = dir.File(name);
        test::WriteTextFile(path, "drawing bytes");
        Program timer(ProgramKind::Timer, clock, "Ann");
        CacheAnnsSeconds(timer, path, 7);
        ASSERT_TRUE(WriteProps(timer.common, sidecar, salts, timer.cache, 0)) << name.size();
        Program viewer(ProgramKind::Viewer, clock, "Ann");
        ASSERT_TRUE(ReadProps(viewer.common, sidecar, viewer.cache, path)) << name.size();
        EXPECT_EQ(UserNamed(Entry(viewer), "Ann")->ElapsedSeconds, 7) << name.size();

        const std::string store = ExtractFileName(SidecarStorePath(path));
        // No two drawings in the list may share a store name.
        EXPECT_TRUE(storeNames.insert(store).second) << "two drawings share " << store;
        EXPECT_LE(store.size() + std::string(".").size() + std::string(".XXXXXX").size(), 255u) << store;
        EXPECT_TRUE(IsRegularFile(SidecarStorePath(path))) << store;
        if (name.size() <= 233) {
            EXPECT_EQ(store, name + ".Wendrake4.dat");
        } else {
            const std::string suffix = ".Wendrake4h.dat";
            ASSERT_GT(store.size(), suffix.size());
            EXPECT_EQ(store.substr(store.size() - suffix.size()), suffix);
            // Cut at a whole letter.
            EXPECT_EQ(QString::fromStdString(store).toStdString(), store);
            // A drawing named as this store's stem has a store of its own.
            const std::string stem = store.substr(0, store.size() - suffix.size());
            // A drawing whose own name equals the stem must get a different store path.
            EXPECT_NE(SidecarStorePath(dir.File(stem)), SidecarStorePath(path));
        }
    }
    // Nothing but the stores just listed may be left in the folder.
    for (const auto &entry : std::filesystem::directory_iterator(dir.Path() + "/.wendrake"))
        EXPECT_TRUE(storeNames.count(entry.path().filename().string())) << entry.path();
}

TEST_F(TimeStore, BadStoresAreReadAsFarAsTheyGo) {
    SidecarStreamStore sidecar;
    const std::string store = SidecarStorePath(doc);
    ASSERT_TRUE(ForceDirectoryPath(ExtractFileDir(store)));
    std::string binary;
    // 4096 bytes computed from the index, without the store's line format.
    for (int i = 0; i < 4096; ++i)
        binary.push_back(static_cast<char>((i * 7919) & 0xFF));
    const std::string good = Encipher({Base()[0], P + "02?Ann=10|20***", P + "99"});
    // The contents are: raw bytes alone, a good store followed by bytes, a good store with one
    // line of 2 << 20 = 2,097,152 bytes, half of a good store, and NUL bytes before a good store.
    for (const std::string &content : {binary, good + binary, good + std::string(2 << 20, 'x') + "\r\n",
                                       good.substr(0, good.size() / 2), std::string("\0\0\0", 3) + good}) {
        test::WriteTextFile(store, content);
        Program viewer(ProgramKind::Viewer, clock, "Ann");
        ReadProps(viewer.common, sidecar, viewer.cache, doc); // true or false; never a crash
        // Whatever was read, no user name other than Ann may come out of the damaged bytes.
        for (const auto &e : viewer.cache.AllDocsArray)
            for (const auto &u : e.Users)
                EXPECT_TRUE(u.Name.empty() || u.Name == "Ann") << u.Name;
    }
}

TEST_F(TimeStore, AStoreFullOfUnknownLinesIsReadInLinearTime) {
    Program viewer(ProgramKind::Viewer, clock, "Ann");
    // Unknown lines before many good ones: each drop must not shift the lines after it.
    std::vector<std::string> lines;
    // 40000 unknown lines come before the good ones, then 40000 distinct day lines follow. With
    // the nameless slot that makes 40001 DayLines.
    for (int i = 0; i < 40000; ++i)
        lines.push_back("unknown line " + std::to_string(i));
    lines.push_back(Base()[0]);
    lines.push_back(P + "02?Ann=10|20***");
    for (int day = 40000; day < 80000; ++day)
        lines.push_back(P + "03?Ann" + std::to_string(day) + "=(.3750-.3819)|");
    lines.push_back(P + "99");
    PutStore(lines);
    ASSERT_TRUE(ReadProps(viewer.common, memory, viewer.cache, doc));
    EXPECT_EQ(Entry(viewer).ElapsedSeconds, 20);
    EXPECT_EQ(Entry(viewer).DayLines.size(), 40001u);
}

TEST_F(TimeStore, NoStoreBesideWhatIsNoRegularFile) {
    SidecarStreamStore sidecar;
    Program timer(ProgramKind::Timer, clock, "Ann");
    const std::string fifo = dir.File("pipe.dwg");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A named pipe, a device and a path that does not exist: each must fail both the read and the
    // write.
    for (const std::string &p : {fifo, std::string("/dev/null"), dir.File("missing.dwg")}) {
        EXPECT_FALSE(ReadProps(timer.common, sidecar, timer.cache, p)) << p;
        TDocData d;
        SetDocPathFields(p, d);
        timer.cache.AllDocsArray.clear();
        StoreDocEntry(timer.cache, d, {}, {});
        EXPECT_FALSE(WriteProps(timer.common, sidecar, salts, timer.cache, 0)) << p;
    }
    // The failed writes leave no .wendrake folder, neither beside the pipe or the missing file nor
    // in /dev.
    EXPECT_FALSE(IsDirectory(dir.File(".wendrake")));
    EXPECT_FALSE(IsDirectory("/dev/.wendrake"));
}

TEST_F(TimeStore, ReadOnlyFolderFailsTheWrite) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    SidecarStreamStore sidecar;
    Program timer(ProgramKind::Timer, clock, "Ann");
    TDocData d;
    SetDocPathFields(doc, d);
    StoreDocEntry(timer.cache, d, {}, {});
    // 0500 removes write permission from the folder, so no .wendrake folder can be made there.
    chmod(dir.Path().c_str(), 0500);
    EXPECT_FALSE(WriteProps(timer.common, sidecar, salts, timer.cache, 0));
    // Write permission comes back before the last check, so later work in the folder is not
    // blocked.
    chmod(dir.Path().c_str(), 0700);
    EXPECT_FALSE(IsDirectory(dir.File(".wendrake")));
}

TEST_F(TimeStore, LogNeverShowsThePrivacyCode) {
    Program viewer(ProgramKind::Viewer, clock, "Ann");
    const std::string logPath = dir.File("store.log");
    viewer.common.log.SetPath(logPath);
    viewer.common.log.SetLoggingEnabled(true);
    // The 00 line naming another place is dropped on the write, and the log records the drop.
    PutStore({Base()[0], P + "00=/other/place.dwg", P + "02?Ann=10|20***", P + "99"});
    ASSERT_TRUE(ReadProps(viewer.common, memory, viewer.cache, doc));
    ASSERT_TRUE(WriteProps(viewer.common, memory, salts, viewer.cache, 0));
    const std::string log = test::ReadTextFile(logPath);
    // The logged line shows the prefix with <P> where the privacy code would stand.
    EXPECT_NE(log.find("     >> Delete Line From InProps <P>WD4_00=/other/place.dwg"), std::string::npos)
        << log;
    EXPECT_NE(log.find("  Saving Time Values for " + doc), std::string::npos) << log;
    // The code must not appear anywhere in the log.
    EXPECT_EQ(log.find(kCode), std::string::npos) << log;
}

} // namespace
} // namespace wd
