// The idle time derived from what mutter's idle monitor says through its watches and readings,
// on a clock the test sets: each case a sequence of events, then the idle time at one moment.
#include "platform/desktop/mutter_watches.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

namespace wd {
namespace {

// The idle watches of the cases: 100 ms and 5 s.
constexpr uint32_t kShort = 11, kLong = 12, kActive = 21, kOther = 99;

enum class Kind {
    Seed,    // the monitor answered: watches added, idle time read as value
    Fire,    // watch value fired
    Answer,  // the user-active watch asked for last has id value (0: refused)
    AskRead, // a reading is asked for now
    Read,    // the reading asked for last (or now) says value
    Lost,    // the monitor left the bus
};

struct Event {
    Kind kind;
    double at;
    uint64_t value = 0;
};

struct WatchCase {
    const char *name;
    std::vector<Event> events;
    double at;
    std::optional<uint64_t> idleMs;
    uint64_t activeAsks; // user-active watches asked for
    bool wantsReading;
};

void PrintTo(const WatchCase &c, std::ostream *os) {
    *os << c.name;
}

class MutterWatchCases : public ::testing::TestWithParam<WatchCase> {};

TEST_P(MutterWatchCases, DeriveTheIdleTime) {
    const WatchCase c = GetParam();
    MutterWatches w;
    std::optional<uint64_t> readAsked;
    uint64_t adds = 0;
    const auto count = [&](WatchStep step) { adds += step == WatchStep::AddActiveWatch ? 1 : 0; };
    for (const Event &e : c.events) {
        switch (e.kind) {
        case Kind::Seed:
            count(WatchesSeeded(w, {{kShort, 100}, {kLong, 5000}}, e.value, e.at));
            break;
        case Kind::Fire:
            count(WatchFired(w, static_cast<uint32_t>(e.value), e.at));
            break;
        case Kind::Answer:
            ActiveWatchAnswered(w, w.ActiveAsks,
                                e.value ? std::optional<uint32_t>(static_cast<uint32_t>(e.value))
                                        : std::nullopt);
            break;
        case Kind::AskRead:
            readAsked = w.Events;
            break;
        case Kind::Read:
            count(IdleRead(w, e.value, readAsked.value_or(w.Events), e.at));
            break;
        case Kind::Lost:
            WatchesLost(w);
            break;
        }
    }
    EXPECT_EQ(WatchedIdleMs(w, c.at), c.idleMs);
    EXPECT_EQ(adds, c.activeAsks);
    EXPECT_EQ(WantsReading(w), c.wantsReading);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MutterWatchCases,
    ::testing::Values(
        WatchCase{"NotSeededIsUnknown", {{Kind::Fire, 500, kShort}}, 1000, std::nullopt, 0, false},
        // Under the shortest interval a reading is input now, as with the watches alone.
        WatchCase{"SeededWithInput", {{Kind::Seed, 1000, 40}}, 3000, 0, 0, true},
        WatchCase{"SeededIdle", {{Kind::Seed, 1000, 7000}}, 3000, 9000, 1, false},
        WatchCase{"ShortWatchDatesThePause",
                  {{Kind::Seed, 1000, 0}, {Kind::Fire, 1500, kShort}},
                  2000,
                  600,
                  1,
                  false},
        WatchCase{"UserActiveWatchIsInput",
                  {{Kind::Seed, 1000, 0},
                   {Kind::Fire, 1500, kShort},
                   {Kind::Answer, 1510, kActive},
                   {Kind::Fire, 1800, kActive}},
                  2000,
                  0,
                  1,
                  true},
        WatchCase{"UserActiveWatchFiringBeforeItsIdCame",
                  {{Kind::Seed, 1000, 0}, {Kind::Fire, 1500, kShort}, {Kind::Fire, 1800, kActive}},
                  2000,
                  0,
                  1,
                  true},
        // Input at 300, before the user-active watch was added: the short watch fires again.
        WatchCase{"ShortWatchFiringAgainIsInputBetween",
                  {{Kind::Seed, 0, 0},
                   {Kind::Fire, 100, kShort},
                   {Kind::Answer, 110, kActive},
                   {Kind::Fire, 400, kShort}},
                  1000,
                  700,
                  1,
                  false},
        WatchCase{"LongWatchKeepsTheEarlierDate",
                  {{Kind::Seed, 0, 0}, {Kind::Fire, 1150, kShort}, {Kind::Fire, 6000, kLong}},
                  7000,
                  6000,
                  1,
                  false},
        WatchCase{"AnotherIdIsNoneOfOurs",
                  {{Kind::Seed, 0, 0},
                   {Kind::Fire, 100, kShort},
                   {Kind::Answer, 110, kActive},
                   {Kind::Fire, 500, kOther}},
                  1000,
                  1000,
                  1,
                  false},
        WatchCase{"RefusedUserActiveWatchIsAskedAgain",
                  {{Kind::Seed, 0, 0},
                   {Kind::Fire, 100, kShort},
                   {Kind::Answer, 110, 0},
                   {Kind::Fire, 400, kShort}},
                  1000,
                  700,
                  2,
                  false},
        WatchCase{
            "LostIsUnknown",
            {{Kind::Seed, 0, 0}, {Kind::Fire, 100, kShort}, {Kind::Lost, 200}, {Kind::Fire, 300, kShort}},
            1000,
            std::nullopt,
            1,
            false},
        WatchCase{"SeededAgainAfterLoss",
                  {{Kind::Seed, 0, 0}, {Kind::Fire, 100, kShort}, {Kind::Lost, 200}, {Kind::Seed, 900, 3000}},
                  1000,
                  3100,
                  2,
                  false},
        // An idle inhibitor keeps the idle watches quiet: the reading tells the pause.
        WatchCase{
            "ReadingWhileNoWatchFires", {{Kind::Seed, 0, 0}, {Kind::Read, 5000, 4000}}, 6000, 5000, 1, false},
        WatchCase{"ReadingUnderTheShortestIntervalIsInput",
                  {{Kind::Seed, 0, 0}, {Kind::Read, 5000, 60}},
                  6000,
                  0,
                  0,
                  true},
        WatchCase{"ReadingAskedBeforeAWatchFiredIsDropped",
                  {{Kind::Seed, 0, 0},
                   {Kind::AskRead, 50},
                   {Kind::Fire, 100, kShort},
                   {Kind::Answer, 110, kActive},
                   {Kind::Fire, 200, kActive},
                   {Kind::Read, 5000, 3000}},
                  5000,
                  0,
                  1,
                  true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace wd
