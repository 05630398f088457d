#include "timer/front/input_slots.h"

#include "timer/front/input_sampler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wd::test {
namespace {

using Kind = InputChange::Kind;
constexpr MouseButtons kNone{};
constexpr MouseButtons kLeft{true, false, false};

// One hand-over: the changes learnt since the last and the moment they are complete to.
struct Take {
    std::vector<InputChange> learnt;
    double completeToMs;
};
// A slot's expected sample.
struct Slot {
    double atMs;
    uint64_t idleMs;
    bool left;
};

// The grid starts at 0 (first slot at 100); each case is a sequence of hand-overs and the samples
// all of them gave, in order.
TEST(InputSlots, SamplesFollowTheHistoryOnAFixedGrid) {
    struct Case {
        std::string name;
        std::vector<Take> takes;
        std::vector<Slot> expected;
    };
    const std::vector<Case> cases = {
        {"continuous input: every slot has input just now",
         {{{}, 350}, {{}, 500}},
         {{100, 0, false}, {200, 0, false}, {300, 0, false}, {400, 0, false}, {500, 0, false}}},
        {"a pause learnt late dates the slots before it was learnt",
         {{{}, 300}, {{{Kind::Stopped, 320, {}}}, 600}},
         {{100, 0, false},
          {200, 0, false},
          {300, 0, false},
          {400, 80, false},
          {500, 180, false},
          {600, 280, false}}},
        {"buttons held across slots",
         {{{{Kind::Buttons, 150, kLeft}}, 300}, {{{Kind::Buttons, 420, kNone}}, 500}},
         {{100, 0, false}, {200, 0, true}, {300, 0, true}, {400, 0, true}, {500, 0, false}}},
        {"a stop then input again within one hand-over",
         {{{{Kind::Stopped, 130, {}}, {Kind::Resumed, 370, {}}}, 500}},
         {{100, 0, false}, {200, 70, false}, {300, 170, false}, {400, 0, false}, {500, 0, false}}},
        {"a later alarm of the same pause keeps its first date",
         {{{{Kind::Stopped, 150, {}}}, 300}, {{{Kind::Stopped, 150, {}}, {Kind::Stopped, 290, {}}}, 400}},
         {{100, 0, false}, {200, 50, false}, {300, 150, false}, {400, 250, false}}},
        {"changes of two sources handed over out of date order count at their dates",
         {{{{Kind::Buttons, 250, kLeft}, {Kind::Stopped, 110, {}}}, 300}},
         {{100, 0, false}, {200, 90, false}, {300, 190, true}}},
        {"nothing complete yet: nothing handed over", {{{{Kind::Stopped, 50, {}}}, 99}}, {}},
        {"a stop dated a millisecond before the input it ends stops it",
         {{{{Kind::Stopped, 120, {}}, {Kind::Resumed, 250, {}}}, 200}, {{{Kind::Stopped, 249, {}}}, 500}},
         {{100, 0, false}, {200, 80, false}, {300, 50, false}, {400, 150, false}, {500, 250, false}}},
    };
    for (const Case &c : cases) {
        InputSlots slots;
        StartInputSlots(slots, 0, 100);
        std::vector<TakenInput> out;
        for (const Take &take : c.takes) {
            AddInputChanges(slots, take.learnt);
            TakeInputSlots(slots, take.completeToMs, InputSampler::kMaxWaiting, out);
        }
        ASSERT_EQ(out.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_DOUBLE_EQ(out[i].TakenMs, c.expected[i].atMs) << c.name << " slot " << i;
            EXPECT_EQ(out[i].Input.IdleMilliseconds, std::optional<uint64_t>(c.expected[i].idleMs))
                << c.name << " slot " << i;
            EXPECT_EQ(out[i].Input.Buttons.Left, c.expected[i].left) << c.name << " slot " << i;
        }
    }
}

// A main loop held up for long gets at most kMaxWaiting samples, the newest, and what the skipped
// slots' changes said still holds at the first one handed over.
TEST(InputSlots, ALongHoldUpGivesTheNewestSamplesOnly) {
    InputSlots slots;
    StartInputSlots(slots, 0, 100);
    AddInputChanges(slots, {{Kind::Stopped, 1000, {}}, {Kind::Buttons, 2000, kLeft}});
    const double completeTo = 100.0 * (InputSampler::kMaxWaiting + 500);
    std::vector<TakenInput> out;
    TakeInputSlots(slots, completeTo, InputSampler::kMaxWaiting, out);
    ASSERT_EQ(out.size(), InputSampler::kMaxWaiting);
    EXPECT_DOUBLE_EQ(out.back().TakenMs, completeTo);
    EXPECT_DOUBLE_EQ(out.front().TakenMs, completeTo - 100.0 * (InputSampler::kMaxWaiting - 1));
    EXPECT_EQ(out.front().Input.IdleMilliseconds, static_cast<uint64_t>(out.front().TakenMs - 1000));
    EXPECT_TRUE(out.front().Input.Buttons.Left);
    // The next hand-over goes on from there, once.
    out.clear();
    TakeInputSlots(slots, completeTo + 100, InputSampler::kMaxWaiting, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_DOUBLE_EQ(out.front().TakenMs, completeTo + 100);
}

// A restart of the grid (the timer stopped, the machine slept) makes up no slots for the time
// between, and the state the changes left holds on.
TEST(InputSlots, ARestartMakesUpNoSlots) {
    InputSlots slots;
    StartInputSlots(slots, 0, 100);
    AddInputChanges(slots, {{Kind::Stopped, 150, {}}});
    std::vector<TakenInput> out;
    TakeInputSlots(slots, 200, InputSampler::kMaxWaiting, out);
    ASSERT_EQ(out.size(), 2u);
    StartInputSlots(slots, 60'000, 100);
    out.clear();
    TakeInputSlots(slots, 60'250, InputSampler::kMaxWaiting, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_DOUBLE_EQ(out.front().TakenMs, 60'100);
    EXPECT_EQ(out.front().Input.IdleMilliseconds, 60'100u - 150u);
}

} // namespace
} // namespace wd::test
