// The desktop loop's pacing: full rate while the player uses the game, at most half while only
// animations run (less when they ask for less), a tenth when nothing moves, less in the
// background; the wait before the next frame is what the frame left of its interval.

#include <gtest/gtest.h>

#include <limits>

#include "engine/platform/FramePacer.h"

namespace {

using engine::FramePacer;
constexpr float kFull = std::numeric_limits<float>::infinity();

TEST(FramePacerTest, TheRateFollowsWhatTheScreenShows) {
    const struct {
        double sinceInput;
        float rate;
        bool hidden;
        double interval;
    } cases[] = {
        {0.0, 0.f, false, 1.0 / 60.0},    // a click just now, nothing moving yet
        {1.9, kFull, false, 1.0 / 60.0},  // still within the hold after input
        {2.5, kFull, false, 1.0 / 30.0},  // idle, an animation runs
        {2.5, 60.f, false, 1.0 / 30.0},   // idle animations never run faster than 30
        {2.5, 4.f, false, 1.0 / 4.0},     // idle, only a slow decorative animation runs
        {2.5, 0.f, false, 1.0 / 10.0},    // idle, nothing moves
        {100.0, 0.f, false, 1.0 / 10.0},
        {0.0, kFull, true, 1.0 / 5.0},  // minimised: background rate whatever happens
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(FramePacer::frameInterval(c.sinceInput, c.rate, c.hidden), c.interval)
            << c.sinceInput << " " << c.rate << " " << c.hidden;
}

TEST(FramePacerTest, TheWaitIsWhatTheFrameLeftOfItsInterval) {
    EXPECT_EQ(FramePacer::waitMilliseconds(1.0 / 10.0, 0.02), 80);
    EXPECT_EQ(FramePacer::waitMilliseconds(1.0 / 60.0, 0.0), 16);
    // A frame that took longer than its interval: the next one starts at once.
    EXPECT_EQ(FramePacer::waitMilliseconds(1.0 / 60.0, 0.05), 0);
    EXPECT_EQ(FramePacer::waitMilliseconds(1.0 / 30.0, 1.0 / 30.0), 0);
}

}  // namespace
